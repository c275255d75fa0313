#include <gtest/gtest.h>

#include "core/AppError.h"

using Browser = AppError::Errors::Browser;
using SQLite = AppError::Errors::SQLiteRepository;

TEST(AppError, DescriptionsAreTheFixedTextsOfTheInnerCase) {
    struct Case {
        AppError error;
        std::string description;
    };
    const Case cases[] = {
        {AppError::browser(Browser::appleScriptExecute("boom")), "APPLE_SCRIPT_EXECUTE"},
        {AppError::browser(Browser::appleScriptExecute()), "APPLE_SCRIPT_EXECUTE"},
        {AppError::browser(Browser::windowIsNotExists()), "WINDOW_IS_NOT_EXISTS"},
        {AppError::browser(Browser::notFoundAppleScriptForUrlMonitoring()), "NOT_FOUND_APPLE_SCRIPT_FOR_URL_MONITORING"},
        {AppError::browser(Browser::appleScriptResultIsNull()), "APPLE_SCRIPT_RESULT_IS_NULL"},
        {AppError::sqlite(SQLite::notCorrectQuery("")), "Query not correct: "},
        {AppError::sqlite(SQLite::notCorrectQuery("INSERT x")), "Query not correct: INSERT x"},
        {AppError::sqlite(SQLite::notOpenDataBase()), "Data base not opening"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.errorDescription(), c.description);
        EXPECT_EQ(c.error.localizedDescription(), c.description);
    }
}

TEST(AppError, TextualFormNamesTheCaseAndKeepsTheComment) {
    EXPECT_EQ(AppError::browser(Browser::appleScriptExecute("no frame")).debugDescription(),
              "browser(type: appleScriptExecute(comment: Optional(\"no frame\")))");
    EXPECT_EQ(AppError::browser(Browser::windowIsNotExists()).debugDescription(), "browser(type: windowIsNotExists)");
    EXPECT_EQ(AppError::sqlite(SQLite::notOpenDataBase()).debugDescription(), "sqlite(type: notOpenDataBase)");
}
