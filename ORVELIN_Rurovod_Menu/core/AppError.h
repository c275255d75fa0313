/*
 * Declares the usage-statistics error as a variant of a browser case and a SQLite case. Each case
 * is a kind enum plus an optional payload, built through named factories.
 */
#pragma once

#include <optional>
#include <string>
#include <variant>

// The error type of the usage statistics: two levels of tagged cases with a fixed
// description per case.
struct AppError {
    struct Errors {
        struct Browser {
            enum class Kind { appleScriptExecute, windowIsNotExists, notFoundAppleScriptForUrlMonitoring, appleScriptResultIsNull };
            Kind kind;
            std::optional<std::string> comment;  // appleScriptExecute only

            // With no argument the comment is empty, which debugDescription prints as nil.
            static Browser appleScriptExecute(std::optional<std::string> comment = std::nullopt) {
                return {Kind::appleScriptExecute, std::move(comment)};
            }
            static Browser windowIsNotExists() { return {Kind::windowIsNotExists, std::nullopt}; }
            static Browser notFoundAppleScriptForUrlMonitoring() {
                return {Kind::notFoundAppleScriptForUrlMonitoring, std::nullopt};
            }
            static Browser appleScriptResultIsNull() { return {Kind::appleScriptResultIsNull, std::nullopt}; }

            std::string errorDescription() const;
            // The value's textual form, e.g. appleScriptExecute(comment: Optional("…")).
            std::string debugDescription() const;
            // Compares kind, then comment, so two appleScriptExecute errors with different
            // comments are unequal.
            bool operator==(const Browser&) const = default;
        };
        struct SQLiteRepository {
            enum class Kind { notCorrectQuery, notOpenDataBase };
            Kind kind;
            std::string query;  // notCorrectQuery only

            static SQLiteRepository notCorrectQuery(std::string query) { return {Kind::notCorrectQuery, std::move(query)}; }
            // The query is left empty, so any two notOpenDataBase values compare equal.
            static SQLiteRepository notOpenDataBase() { return {Kind::notOpenDataBase, {}}; }

            std::string errorDescription() const;
            std::string debugDescription() const;
            bool operator==(const SQLiteRepository&) const = default;
        };
    };

    // The held alternative decides both descriptions, and isBrowser tests for it.
    std::variant<Errors::Browser, Errors::SQLiteRepository> type;

    static AppError browser(Errors::Browser type) { return AppError{type}; }
    static AppError sqlite(Errors::SQLiteRepository type) { return AppError{type}; }

    bool isBrowser() const { return std::holds_alternative<Errors::Browser>(type); }

    std::string errorDescription() const;
    // Returns exactly the text of errorDescription.
    std::string localizedDescription() const { return errorDescription(); }
    std::string debugDescription() const;
    // Variant equality first compares which alternative is held, then that alternative's members.
    bool operator==(const AppError&) const = default;
};
