/*
 * Runs WriteAnimation on a worker thread while the GUI thread blocks for up to `delay`, then shows
 * a dialog and enters a nested event loop. The worker reports through atomics that a timer copies
 * into the dialog, and a cancel travels back as the progress callback's return value. The outcome
 * is not atomic, so it is read only after a wait has seen the thread end.
 */
#include "ui/animation_save.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include "animation/animation_file.h"
#include "base/printable.h"
#include "ui/error_report.h"

void SaveAnimation(QWidget* parent, const TDocument& doc, const TAnimation& animation, const QString& path,
                   std::chrono::milliseconds delay)
{
    const std::string native = QFile::encodeName(path).toStdString();
    if (!AnimationFormatOf(native))
        return ShowErrorBox(parent, QString::fromStdString("cannot animate into '" + Printable(native) +
                                                           "': an animation's file name ends in " + AnimationNames));
    std::atomic<int64_t> done{0}, total{0};
    std::atomic<bool> cancel{false}, writing{false};
    TAnimationPlatform platform;
    platform.Progress = [&](int64_t d, int64_t t) {
        done = d;
        total = t;
        return !cancel;
    };
    platform.Writing = [&] { writing = true; };
    TAnimationOutcome outcome;
    // Declared after everything its lambda captures by reference, so those locals outlive the
    // thread object.
    const std::unique_ptr<QThread> thread(
        QThread::create([&] { outcome = WriteAnimation(doc, animation, native, platform); }));
    thread->start();
    // A short animation is written before anything is shown; until then the
    // GUI thread simply waits, so no handler can run in between.
    if (!thread->wait(QDeadlineTimer(delay))) {
        QProgressDialog dialog(QObject::tr("Drawing the frames…"), QObject::tr("Cancel"), 0, 0, parent);
        dialog.setWindowTitle(QObject::tr("Saving the animation"));
        dialog.setWindowModality(Qt::ApplicationModal);
        // Otherwise reaching the maximum would reset the dialog while the file is still being
        // written.
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
        dialog.setMinimumDuration(0);
        QEventLoop loop;
        const auto stop = [&] {
            cancel = true;
            loop.quit();
        };
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, stop);
        QObject::connect(&dialog, &QDialog::rejected, &loop, stop);
        QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, &dialog, [&] {
            if (dialog.wasCanceled()) return stop();
            if (writing) dialog.setLabelText(QObject::tr("Writing the file…"));
            const int64_t t = total;
            // The total stays 0 until the first progress call; until then the bar keeps its busy
            // look.
            if (t <= 0) return;
            // The dialog counts in int: 3,000,000,000 is held at 2,147,483,647 instead of
            // wrapping.
            dialog.setMaximum(static_cast<int>(std::min<int64_t>(t, INT32_MAX)));
            dialog.setValue(static_cast<int>(std::min<int64_t>(done, INT32_MAX)));
        });
        ticker.start(50);
        dialog.show();
        // A thread that finished before the connection above sends no quit, so entering the loop
        // then would wait forever.
        if (!thread->isFinished()) loop.exec();
        thread->wait(); // after a cancel, the frame being drawn ends at its row
    }
    if (!outcome.Cancelled && !outcome.Err.empty()) ShowErrorBox(parent, QString::fromStdString(outcome.Err));
}
