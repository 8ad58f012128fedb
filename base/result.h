#pragma once
// What a step that may fail gives back: its value, or the reason it has none,
// a text ready for the user. Files, settings and framing all answer this way.
//
//   TResult<TFraming> fit = FitWindow(doc);
//   if (!fit) return Say(fit.Reason());   // "nothing has a value to frame"
//   ApplyFraming(doc, *fit);
//
//   TResult<> written = WriteSettingsFile(doc, "hill.json");   // no value, only success
//   if (!written) return Say(written.Reason());
//
//   return Failure("cannot open " + path + ": " + cause);     // converts to any TResult
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// The reason of a failure, as it converts to a result of any type.
struct TFailure {
    std::string Reason;
};

inline TFailure Failure(std::string reason)
{
    return TFailure{std::move(reason)};
}

// An empty value, for results that only succeed or fail.
struct TDone {};

template <class T = TDone>
class [[nodiscard]] TResult {
public:
    TResult() requires std::is_same_v<T, TDone> = default;
    TResult(T value) : held_(std::move(value)) {}
    TResult(TFailure failure) : held_(std::move(failure)) {}

    explicit operator bool() const { return held_.index() == 0; }
    T& operator*() { return std::get<0>(held_); }
    const T& operator*() const { return std::get<0>(held_); }
    T* operator->() { return &std::get<0>(held_); }
    const T* operator->() const { return &std::get<0>(held_); }
    // The reason; "" for a result that succeeded.
    const std::string& Reason() const
    {
        static const std::string none;
        return held_.index() == 1 ? std::get<1>(held_).Reason : none;
    }

private:
    std::variant<T, TFailure> held_;
};
