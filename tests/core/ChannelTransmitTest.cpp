// What a whole channel record and a bank change put on the wire.

#include "gs/ChannelTransmit.h"
#include "tests/support/RecordingMidiPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using Texts = std::vector<std::string>;

struct BankCase {
    std::string name;
    int map;
    int variation;
    int program;
    Texts expected;
};

std::ostream &operator<<(std::ostream &out, const BankCase &bank) {
    return out << bank.name;
}

class BankTable : public testing::TestWithParam<BankCase> {
  protected:
    RecordingMidiPlatform platform{{"Port"}};
    CMidiOutDevice device{platform};
    void SetUp() override {
        ASSERT_TRUE(device.Open(0));
        platform.Clear();
    }
};

TEST_P(BankTable, BankOutsideTheDataRangeSendsNeitherBankNorProgram) {
    const BankCase &bank = GetParam();
    TransmitBankAndProgram(device, 3, bank.map, bank.variation, bank.program);
    EXPECT_EQ(platform.MessageTexts(), bank.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Banks, BankTable,
    testing::Values(BankCase{"Ordinary", 1, 8, 33, {"B3 00 08", "B3 20 01", "C3 21"}},
                    BankCase{"HighestBank", 127, 127, 127, {"B3 00 7F", "B3 20 7F", "C3 7F"}},
                    BankCase{"VariationPastTheLa", 1, 130, 0, {}},
                    BankCase{"VariationBelowZero", 0, -1, 5, {}},
                    BankCase{"MapPastTheRange", 128, 0, 5, {}},
                    BankCase{"MapBelowZero", -3, 0, 5, {}},
                    // a program outside the list is left out on its own, the bank still goes
                    BankCase{"NoProgramSelected", 2, 0, -1, {"B3 00 00", "B3 20 02"}}),
    [](const auto &info) { return info.param.name; });

TEST(TransmitChannel, RecordWithAnImpossibleBankKeepsEverythingElse) {
    RecordingMidiPlatform platform{{"Port"}};
    CMidiOutDevice device{platform};
    ASSERT_TRUE(device.Open(0));
    platform.Clear();
    TChannelData record = DefaultChannelValues();
    record.Map = 1;
    record.Variation = 130;
    record.Program = 4;

    TransmitChannel(device, 0, record);

    const Texts sent = platform.MessageTexts();
    ASSERT_EQ(sent.size(), 28u); // eight NRPNs of three controllers, then four levels
    EXPECT_EQ(sent.back(), "B0 5D 00");
    for (const std::string &text : sent)
        EXPECT_FALSE(text.starts_with("B0 00") || text.starts_with("B0 20") ||
                     text.starts_with("C0"))
            << text;
}
} // namespace
