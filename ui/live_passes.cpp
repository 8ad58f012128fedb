/*
 * Keeps a single pass going: Request() launches one or sets pending_, and Ended() launches the
 * pending one before handing over the finished result.
 */
#include "ui/live_passes.h"

#include "ui/error_report.h"

TLivePasses::TLivePasses(TStart start, TEnded ended, QWidget* reportTo)
    : start_(std::move(start)), ended_(std::move(ended)), reportTo_(reportTo)
{
}

TLivePasses::~TLivePasses() { Drop(); }

void TLivePasses::Request()
{
    if (job_)
        pending_ = true;
    else
        Launch();
}

void TLivePasses::Drop()
{
    pending_ = false;
    job_.reset();
}

void TLivePasses::Launch()
{
    job_ = start_();
    const uint64_t serial = ++serial_;
    connect(job_->Thread(), &QThread::finished, this, [this, serial] { Guarded(reportTo_, [&] { Ended(serial); }); });
    job_->Start();
}

void TLivePasses::Ended(uint64_t serial)
{
    // The end of a dropped pass may already have been queued when it was dropped.
    if (serial != serial_ || !job_) return;
    job_->Wait();
    // Moving the job out frees job_ for Launch() while done keeps the result alive, so Busy() is
    // already true again when ended_ runs with a pass pending.
    std::unique_ptr<TPassJob> done = std::move(job_);
    if (pending_) {
        pending_ = false;
        Launch();
    }
    ended_(done->Result());
}
