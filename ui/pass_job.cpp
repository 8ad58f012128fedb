#include "ui/pass_job.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include "document/render.h"

TPassJob::TPassJob(const TDraw3D& plot, TDocument doc, std::function<void()> showView)
    : result_{{}, {}, plot, std::move(doc), {}, {}, 0}
{
    thread_.reset(QThread::create([this, showView = std::move(showView)] {
        TPassPlatform platform;
        platform.Record = &result_.Record;
        platform.ShowViewWindow = showView;
        // Error texts come back in the outcome and are shown on the GUI
        // thread; the picture is shown when the copy is taken over.
        platform.Progress = [this](int64_t done, int64_t total) {
            rowsTotal_ = total;
            rowsDone_ = done;
            return !cancel_;
        };
        const auto started = std::chrono::steady_clock::now();
        try {
            result_.Outcome = RenderDocument(result_.Plot, result_.Doc, platform, &result_.SurfaceOfPixel);
        } catch (...) {
            result_.Fault = std::current_exception();
        }
        result_.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }));
}

TPassJob::~TPassJob()
{
    Cancel();
    Wait();
}

bool TPassJob::Wait(std::chrono::milliseconds timeout)
{
    return thread_->wait(QDeadlineTimer(timeout));
}

void TPassJob::Wait() { thread_->wait(); }

TPassResult RunModalPass(const TDraw3D& plot, const TDocument& doc, std::function<void()> showView,
                         QWidget* parent, std::chrono::milliseconds delay)
{
    TPassJob job(plot, doc, std::move(showView));
    job.Start();
    // A short pass ends before anything is shown; until then the GUI thread
    // simply waits, so no handler can run in between.
    if (!job.Wait(delay)) {
        QProgressDialog dialog(QObject::tr("Drawing the surface…"), QObject::tr("Cancel"), 0, 0, parent);
        dialog.setWindowTitle(QObject::tr("Drawing"));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
        dialog.setMinimumDuration(0);

        QEventLoop loop;
        const auto stop = [&] {
            job.Cancel();
            loop.quit();
        };
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, stop);
        QObject::connect(&dialog, &QDialog::rejected, &loop, stop);
        QObject::connect(job.Thread(), &QThread::finished, &loop, &QEventLoop::quit);
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, &dialog, [&] {
            if (dialog.wasCanceled()) return stop(); // cancelled by a call, not by the user
            const int64_t total = job.RowsTotal();
            if (total <= 0) return;
            const int64_t done = job.RowsDone();
            dialog.setMaximum(static_cast<int>(std::min<int64_t>(total, INT32_MAX)));
            dialog.setValue(static_cast<int>(std::min<int64_t>(done, INT32_MAX)));
            dialog.setLabelText(QObject::tr("Drawing row %1 of %2").arg(done).arg(total));
        });
        ticker.start(50);
        dialog.show();
        if (!job.Thread()->isFinished()) loop.exec();
        // After a cancel the dialog is gone; wait for the current row without
        // letting any other handler in.
        job.Wait();
    }
    return std::move(job.Result());
}
