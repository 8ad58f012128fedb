#pragma once
// Passes that follow the mouse. At most one runs, off the GUI thread and
// without a dialog; asking for another while it runs only notes that the
// fields have moved on, and the next pass starts from the latest texts when
// this one ends, so a drag never queues passes behind the mouse.
#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>

#include "ui/pass_job.h"

class QWidget;

class TLivePasses : public QObject {
public:
    using TStart = std::function<std::unique_ptr<TPassJob>()>; // a pass from the current fields
    using TEnded = std::function<void(TPassResult&)>;         // runs on the GUI thread

    // A fault while starting or ending a pass goes to the general error
    // report over reportTo.
    TLivePasses(TStart start, TEnded ended, QWidget* reportTo);
    ~TLivePasses() override;

    void Request();
    // Cancels the running pass and forgets the rest; nothing more is reported.
    void Drop();
    // A pass is running or about to run.
    bool Busy() const { return job_ != nullptr; }

private:
    void Launch();
    void Ended(uint64_t serial);

    TStart start_;
    TEnded ended_;
    QWidget* reportTo_;
    std::unique_ptr<TPassJob> job_;
    uint64_t serial_ = 0; // tells the running pass's end from that of a dropped one
    bool pending_ = false;
};
