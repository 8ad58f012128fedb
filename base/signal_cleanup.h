#pragma once
// What the program undoes when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends it (a
// hidden file half written, a progress line on the terminal): while a
// TSignalCleanup lives, such a signal first runs its action and then ends the
// process by the signal's own default action, so the exit status is the
// signal's as before.
//
//   void RemoveFile(const void* name) { ::unlink(static_cast<const char*>(name)); }
//   TSignalCleanup removal(RemoveFile, name); // name stays valid while removal lives
//   ... write the file ...                    // leaving the scope ends the cleanup
//
// The action runs inside the signal handler: it may use only async-signal-safe
// calls (unlink, write, close, ...), and no allocation or lock. A signal that
// the program ignores (nohup's SIGHUP) or handles itself is left alone. At
// most SignalCleanupSlots cleanups are active at once; more are not run.
class TSignalCleanup {
public:
    using TAction = void (*)(const void* context);
    TSignalCleanup(TAction action, const void* context);
    ~TSignalCleanup();
    TSignalCleanup(const TSignalCleanup&) = delete;
    TSignalCleanup& operator=(const TSignalCleanup&) = delete;

private:
    friend void RunSignalCleanups();
    const TAction action_;
    const void* const context_;
    int slot_ = -1;
};

inline constexpr int SignalCleanupSlots = 16;
