/*
 * Maps each error case to two strings. For errorDescription, browser cases give a fixed upper-case
 * code and SQLite cases give a readable sentence. debugDescription renders the value in a
 * case(label: value) form. AppError forwards through its variant and wraps the debug text in
 * browser(type: …) or sqlite(type: …).
 */
#include "core/AppError.h"

std::string AppError::Errors::Browser::errorDescription() const {
    switch (kind) {
        case Kind::appleScriptExecute: return "APPLE_SCRIPT_EXECUTE";
        case Kind::windowIsNotExists: return "WINDOW_IS_NOT_EXISTS";
        case Kind::notFoundAppleScriptForUrlMonitoring: return "NOT_FOUND_APPLE_SCRIPT_FOR_URL_MONITORING";
        case Kind::appleScriptResultIsNull: return "APPLE_SCRIPT_RESULT_IS_NULL";
    }
    // Reached only for a kind outside the enumeration, which yields an empty string.
    return {};
}

std::string AppError::Errors::Browser::debugDescription() const {
    switch (kind) {
        case Kind::appleScriptExecute:
            // A comment of x gives appleScriptExecute(comment: Optional("x")); no comment gives
            // appleScriptExecute(comment: nil). The comment text is inserted as is.
            return comment ? "appleScriptExecute(comment: Optional(\"" + *comment + "\"))"
                           : "appleScriptExecute(comment: nil)";
        case Kind::windowIsNotExists: return "windowIsNotExists";
        case Kind::notFoundAppleScriptForUrlMonitoring: return "notFoundAppleScriptForUrlMonitoring";
        case Kind::appleScriptResultIsNull: return "appleScriptResultIsNull";
    }
    return {};
}

std::string AppError::Errors::SQLiteRepository::errorDescription() const {
    switch (kind) {
        // The query is appended unchanged; for example, SELECT 1 gives "Query not correct: SELECT
        // 1".
        case Kind::notCorrectQuery: return "Query not correct: " + query;
        case Kind::notOpenDataBase: return "Data base not opening";
    }
    return {};
}

std::string AppError::Errors::SQLiteRepository::debugDescription() const {
    switch (kind) {
        case Kind::notCorrectQuery: return "notCorrectQuery(query: \"" + query + "\")";
        case Kind::notOpenDataBase: return "notOpenDataBase";
    }
    return {};
}

std::string AppError::errorDescription() const {
    return std::visit([](const auto& t) { return t.errorDescription(); }, type);
}

std::string AppError::debugDescription() const {
    // Any non-browser value is read as the SQLite case, since the variant has just these two
    // alternatives.
    if (isBrowser()) return "browser(type: " + std::get<Errors::Browser>(type).debugDescription() + ")";
    return "sqlite(type: " + std::get<Errors::SQLiteRepository>(type).debugDescription() + ")";
}
