// The alert request: what JSON it takes, what it refuses, and the record it becomes.
#include <gtest/gtest.h>

#include "chatservice/Alert.h"

namespace lumeno::peers {
namespace {

// Turns JSON into an alert and the alert into its record text, and checks both ends exactly.
// FromJson gives either an alert or nothing plus an error text. The second test feeds it input
// that must give no alert.
TEST(AlertTest, BecomesTheAlertRecord) {
    std::string error;
    const auto alert = Alert::FromJson(
        R"({"KIND":"buy","ROOMNO":3,"ROOMNM":"삼성전자 방","NMSG":"목표가 도달"})", error);
    ASSERT_TRUE(alert) << error;
    EXPECT_EQ(alert->Record(),
              "<PKT><GBN>2005</GBN><KIND>buy</KIND><ROOMNO>3</ROOMNO><ROOMNM>삼성전자 방</ROOMNM>"
              "<NMSG>목표가 도달</NMSG></PKT>");
    // Members left out are no error: text becomes empty and the number 0, while the record keeps
    // every element.
    const auto empty = Alert::FromJson("{}", error);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Record(),
              "<PKT><GBN>2005</GBN><KIND></KIND><ROOMNO>0</ROOMNO><ROOMNM></ROOMNM><NMSG></NMSG>"
              "</PKT>");
}

TEST(AlertTest, RefusesWhatWouldNotBeOneRecord) {
    // Covers input that is no JSON object, wrong types, numbers out of range (3000000000 is above
    // 2147483647) and text that could break the record's markup.
    const char* const refused[] = {
        "",
        "[1]",
        R"({"NMSG": 5})",
        R"({"ROOMNO": "3"})",
        R"({"ROOMNO": -1})",
        R"({"ROOMNO": 3000000000})",
        R"({"NMSG": "</PKT><PKT><GBN>1</GBN>"})",
        R"({"ROOMNM": "a>b"})",
        R"({"KIND": "line\nbreak"})",
        R"({"NMSG": "nul\u0000"})",
    };
    for (const char* json : refused) {
        SCOPED_TRACE(json);
        std::string error;
        EXPECT_FALSE(Alert::FromJson(json, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace lumeno::peers
