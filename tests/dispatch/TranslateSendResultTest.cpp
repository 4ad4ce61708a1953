// Provider result texts into Persian, and their effect on ServiceDown and OfflineMode.
#include "common/DispatchTexts.h"
#include "common/EngineGateway.h"
#include "dispatch/TranslateSendResult.h"
#include <gtest/gtest.h>

namespace {
// One provider text, what the translation must return for it, and whether it is a known text.
struct TranslateCase {
    std::string name;
    QString given;
    QString returned;
    bool recognised;  // a recognised text sets ServiceDown and leaves OfflineMode alone
};
void PrintTo(const TranslateCase& c, std::ostream* os)
{
    *os << c.name;
}

// One case per known provider text, named by its letters and digits (so "Quota Full" becomes
// "QuotaFull"), then four near-misses that come back unchanged: matching is exact, so letter case
// and a trailing blank count.
std::vector<TranslateCase> translateCases()
{
    std::vector<TranslateCase> cases;
    for (const auto& [english, persian] : DispatchTexts::kProviderTexts) {
        std::string name;
        for (QChar ch : english)
            if (ch.isLetterOrNumber())
                name += char(ch.toLatin1());
        cases.push_back({name, english, persian, true});
    }
    cases.push_back({"NoCreditInSmallLetters", "no credit", "no credit", false});
    cases.push_back({"QuotaFullWithTrailingBlank", "Quota Full ", "Quota Full ", false});
    cases.push_back({"CreditFigure", "2500000", "2500000", false});
    cases.push_back({"EmptyText", "", "", false});
    return cases;
}
}

class ProviderTexts : public ::testing::TestWithParam<TranslateCase> {
protected:
    // A single gateway for the whole suite: each case sets both flags itself before every call.
    static void SetUpTestSuite() { s_gateway = new EngineGateway(); }
    static void TearDownTestSuite()
    {
        delete s_gateway;
        s_gateway = nullptr;
    }
    static EngineGateway* s_gateway;
};
EngineGateway* ProviderTexts::s_gateway = nullptr;

TEST_P(ProviderTexts, TextAndBothFlags)
{
    const TranslateCase c = GetParam();
    GatewayEngine& engine = *s_gateway->engine;
    // Every starting combination of the two flags.
    for (bool serviceDown : {false, true})
        for (bool offline : {false, true}) {
            engine.ServiceDown = serviceDown;
            engine.OfflineMode = offline;
            // A known text comes back in Persian, any other text as given.
            EXPECT_EQ(TranslateAndReport(engine.Cycle(), c.given), c.returned);
            EXPECT_EQ(engine.ServiceDown, c.recognised) << "from serviceDown=" << serviceDown << " offline=" << offline;
            // An unknown text clears both flags, whatever they held before; a known one keeps
            // OfflineMode as it was.
            EXPECT_EQ(engine.OfflineMode, c.recognised && offline)
                << "from serviceDown=" << serviceDown << " offline=" << offline;
        }
}

INSTANTIATE_TEST_SUITE_P(AllTexts, ProviderTexts, ::testing::ValuesIn(translateCases()),
    [](const auto& info) { return info.param.name; });
