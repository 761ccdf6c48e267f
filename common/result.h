#pragma once
// The one way a core says that something failed: a value, or a message for
// the user. `return Failure{text};` fails any Result; a Result<> is a plain
// success or failure. A core whose failures say more than words (a beep, what
// the window shows) names its own failure type E, a Failure with more fields.

#include <QString>
#include <optional>
#include <utility>

struct Failure {
    QString message;
};

template <class T = void, class E = Failure>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(E failure) : failure_(std::move(failure)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    const T& operator*() const& { return *value_; }
    T& operator*() & { return *value_; }
    // The message of a failure (empty on success).
    const QString& error() const { return failure_.message; }
    const E& failure() const { return failure_; }

private:
    std::optional<T> value_;
    E failure_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), error_(std::move(failure.message)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return error_; }

private:
    bool failed_ = false;
    QString error_;
};
