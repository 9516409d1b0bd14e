// The rules of the basic data page as tables, on the real data module and
// the code tables of the build.
#include "mainwindow/ZVRMainBasicRules.h"

#include "helpers/ZVRLoginState.h"
#include "mainwindow/tests/PersonIds.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gtest/gtest.h>

namespace {

// Feeds literal inputs to the rules of the basic page and compares the message keys or texts,
// ages, lists and tax offices they return, where an empty message means that the value passed.
// Rules that need no records run as plain tests. Those that compare with other persons or look up
// code tables use this fixture, which creates the data module and then clears its records, so a
// test starts with no persons but those it appends. The ID helpers complete nine characters to a
// valid or a deliberately wrong number.
class BasicRulesTest : public ModuleFixture {
protected:
    BasicRulesTest() {
        CreateModule();
        module->ClearAllRecords();
    }
    const std::string payer = ValidIDN("A12345678");
};

TEST(BasicRules, BirthYears) {
    // In era 0 the age is 106 minus the year, so "90" gives 16; in era 1 it is 105 plus the year,
    // so "5" gives 110. Year "0" gives 105 and is an error. The rows pin both ends: 10 still
    // passes with a warning while 9 is refused, and 110 passes while 125 is refused. A refused
    // year brings no warning on top.
    struct Case {
        const char* year;
        int era;
        int age;
        const char* error;
        const char* warning;
    } cases[] = {
        {"9", 0, 97, "", ""},
        {"0", 0, 105, "Error_Basic_BIRTH", ""},
        {"5", 1, 110, "", ""},
        {"90", 0, 16, "", "Warning_Basic_BIRTH"},
        {"96", 0, 10, "", "Warning_Basic_BIRTH"},
        {"97", 0, 9, "Error_Basic_BIRTH", ""},
        {"85", 0, 21, "", ""},
        {"20", 1, 125, "Error_Basic_BIRTH", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + (c.era ? " 民國前" : " 民國"));
        EXPECT_EQ(BirthYearAge(c.year, c.era), c.age);
        EXPECT_EQ(CheckPayerBirth(c.year, c.era), c.error);
        EXPECT_EQ(PayerBirthWarning(c.year, c.era), c.warning);
    }
    // The spouse: an empty year passes by itself, the group check then asks
    // for all three or none.
    EXPECT_EQ(CheckSpouseBirth("", 0), "");
    // An entered year is checked even though an empty one passes.
    EXPECT_EQ(CheckSpouseBirth("0", 0), "Error_Basic_SPOUS_BIRTH");
    EXPECT_EQ(CheckSpouseBirth("94", 0), "Error_Basic_SPOUS_BIRTH"); // 12 years old
    // 106 - 93 = 13, one year above the refused case.
    EXPECT_EQ(CheckSpouseBirth("93", 0), "");
    // A name alone is an incomplete group; the two calls below show that nothing at all and all
    // three values both pass.
    EXPECT_EQ(CheckSpouseData("陳美麗", "", ""), "Error_Basic_SpousData");
    EXPECT_EQ(CheckSpouseData("", "", ""), "");
    EXPECT_EQ(CheckSpouseData("陳美麗", "B223456782", "62"), "");
}

TEST_F(BasicRulesTest, SpouseIDs) {
    // The payer and a child are on record, so that a spouse ID equal to either can be caught as a
    // duplicate.
    AppendRecord(module->mpAllDepnts, {{"TITLE", "A"}, {"NM", "王大明"}, {"IDN", payer}});
    const std::string child = ValidIDN("C13456789");
    AppendRecord(module->mpAllDepnts, {{"TITLE", "3"}, {"NM", "王小明"}, {"IDN", child}});
    // This ID differs from the payer's in the second character alone, the one that tells the sex
    // in a national ID. It gets a duplicate message of its own, distinct from the one for an
    // identical ID.
    std::string secondChanged = payer;
    secondChanged[1] = '2';
    // The second character is "1", as in the payer's ID, and the two are no pair of the ID table,
    // so the spouse is refused.
    const std::string sameSex = ValidIDN("A18888888");
    // A pair of the ID table: characters 3 to 8 of taxpayer and spouse.
    const std::string pairedPayer = ValidIDN("A11234567"), pairedSpouse = ValidIDN("B12234567");
    // The same pair the other way round: the payer now carries 223456 in characters 3 to 8 and the
    // spouse 123456. Both directions must be accepted despite the equal second characters.
    const std::string reversedPayer = ValidIDN("C12234567"), reversedSpouse = ValidIDN("D11234567");
    struct Case {
        std::string spouse, payer;
        const char* message;
    } cases[] = {
        {"", payer, ""},
        {payer, payer, "Error_Basic_SpousIDNDup"},
        {child, payer, "Error_Basic_SpousIDNDup"},
        {secondChanged, payer, "Error_Basic_IDNDup"},
        {sameSex, payer, "Error_Basic_SpousIDN"},
        {pairedSpouse, pairedPayer, ""},
        {reversedSpouse, reversedPayer, ""},
        {ValidIDN("B22345678"), payer, ""},
        {"XYZ", payer, "Error_Basic_SpousIDN"},
        {"9800101", payer, ""},
        {"19800101AB", payer, ""},
        // Resident certificates: a man's spouse is not of kind A or C, a woman's not B or D.
        {ValidARC("AA1234567"), payer, "Error_Basic_SpousIDN"},
        {ValidARC("AC1234567"), payer, "Error_Basic_SpousIDN"},
        {ValidARC("AB1234567"), payer, ""},
        {ValidARC("AB1234567"), ValidIDN("A22345678"), "Error_Basic_SpousIDN"},
        {ValidARC("AD1234567"), ValidIDN("A22345678"), "Error_Basic_SpousIDN"},
        {ValidARC("AA1234567"), ValidIDN("A22345678"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spouse + " of " + c.payer);
        // The module is passed along because the duplicate check compares with the persons on
        // record.
        EXPECT_EQ(CheckSpouseIDN(*module, c.spouse, c.payer), c.message);
    }

    // A wrong check digit does not refuse the ID, it only warns. The mainland note is expected
    // just for the mainland ID with an impossible date; the well-formed "9800101" brings neither
    // warning nor note.
    struct Warning {
        std::string idn;
        const char* warning;
        bool mainland;
    } warnings[] = {
        {ValidIDN("B22345678"), "", false},
        {BadCheckIDN("B22345678"), "Warning_Basic_SpousIDN", false},
        {BadCheckARC("AB1234567"), "Warning_Basic_SpousIDN", false},
        {"9800101", "", false},
        // 29 February of a year no century makes a leap year.
        {"9010229", "Warning_Basic_SpousIDN", true},
    };
    for (const Warning& w : warnings) {
        SCOPED_TRACE(w.idn);
        const TSpouseIDNWarning shown = SpouseIDNWarning(w.idn);
        EXPECT_EQ(shown.warning, w.warning);
        EXPECT_EQ(shown.mainlandNote, w.mainland);
    }
}

TEST(BasicRules, ContactsAndNames) {
    // The checks run while the table is being built and the loop merely compares, so the label is
    // what identifies a failing row. Area code and number are judged as a pair: either one alone
    // is an error, both empty pass. Names go in as code page 950 text, where "王" takes two bytes
    // and is too short while "陳美" takes four and passes. When both names are too short, the
    // message is about the spouse.
    struct Case {
        const char* what;
        std::string message, expected;
    } cases[] = {
        {"area 02", CheckTelD1("02"), ""},
        {"area 2", CheckTelD1("2"), "Error_Basic_TelD1"},
        {"area 0", CheckTelD1("0"), "Error_Basic_TelD1"},
        {"area 0912", CheckTelD1("0912"), "Error_Basic_TelD1"},
        {"no area", CheckTelD1(""), ""},
        {"area without number", CheckTelD2("02", ""), "Error_Basic_TelD2"},
        {"number without area", CheckTelD2("", "23456789"), "Error_Basic_TelD2"},
        {"short number", CheckTelD2("02", "2345"), "Error_Basic_TelD2"},
        {"day phone", CheckTelD2("02", "23456"), ""},
        {"mobile only", CheckTelD2("", ""), ""},
        {"mobile", CheckTelN("0912345678"), ""},
        {"short mobile", CheckTelN("091234567"), "Error_Basic_TelN2"},
        {"not a mobile", CheckTelN("0212345678"), "Error_Basic_TelN2"},
        {"no mobile", CheckTelN(""), ""},
        {"mail without @ or blank", CheckEmail("abc"), ""},
        {"mail with a blank, no @", CheckEmail("ab c"), "Error_Basic_EMAIL"},
        {"mail with a blank and @", CheckEmail("a b@c.tw"), ""},
        {"separate by law, spouse named", CheckSpouseName("陳美麗", true, false),
         "若勾選〔夫妻分居，屬所得稅法規定得各自辦理申報及計算稅額者〕，請將配偶相關欄位之資料全部清空！"},
        {"separate otherwise, no spouse", CheckSpouseName("", false, true),
         "若勾選〔屬其他形式之夫妻分居者（不含工作因素分隔兩地或戶籍地不同）〕，請務必建入配偶資料！"},
        {"separate otherwise, spouse named", CheckSpouseName("陳美麗", false, true), ""},
        {"payer ID", CheckPayerIDN("A123456789"), ""},
        {"payer resident certificate", CheckPayerIDN("AB12345678"), ""},
        {"payer mainland ID", CheckPayerIDN("9800101"), "Error_Basic_IDN"},
        {"short names", CheckBasicPage(Utf8ToCp950("王"), Utf8ToCp950("陳")),
         "納稅義務人配偶姓名位數太少（若姓名中有罕用字無法輸入，請用替代字）"},
        {"short payer name", CheckBasicPage(Utf8ToCp950("王"), ""),
         "納稅義務人本人姓名位數太少（若姓名中有罕用字無法輸入，請用替代字）"},
        {"names", CheckBasicPage(Utf8ToCp950("王大明"), Utf8ToCp950("陳美")), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, c.expected) << c.what;

    // The two ticks react to their argument in opposite ways: true takes the first one back, while
    // false takes the second one back with an error. The other value leaves a warning message in
    // both.
    EXPECT_TRUE(LawSeparateTicked(true).takeBack);
    EXPECT_EQ(LawSeparateTicked(false).message, "Warning_Basic_FlgLaw2");
    EXPECT_TRUE(YNSeparateTicked(false).error && YNSeparateTicked(false).takeBack);
    EXPECT_EQ(YNSeparateTicked(true).message, "Warning_Basic_FlgYN2");
}

TEST(BasicRules, UnicodeTextsAndNameCodes) {
    const std::string symbols = "!@#$%^&*()_+~{}:\"|<>?-=`[];'\\,.-/";
    // Half-width letters are widened to full-width ones. The number of units stays the same, so
    // the caret stays at 3.
    TUnicodeText typed = TransformUnicodeText(u"abc", 3, true, symbols);
    EXPECT_EQ(typed.text, u"ａｂｃ");
    EXPECT_EQ(typed.caret, 3);
    // A symbol of the list goes, and the caret with it.
    typed = TransformUnicodeText(u"a-b", 2, true, symbols);
    EXPECT_EQ(typed.text, u"ａｂ");
    EXPECT_EQ(typed.caret, 1);
    // Blanks at both ends go. Two of them stood before the caret, which moves from 4 to 2 and so
    // stays behind the same character.
    typed = TransformUnicodeText(u"  中山路 ", 4, true, symbols);
    EXPECT_EQ(typed.text, u"中山路");
    EXPECT_EQ(typed.caret, 2);

    // The second character lies outside the basic plane and takes two UTF-16 units, so the end of
    // this two-character text is caret position 3.
    const std::u16string rare = u"中\U00020BB7";
    typed = TransformUnicodeText(rare, 3, true, symbols);
    // Code page 950 has no such character, so the Big5 form holds a placeholder; the exact name
    // survives only in the name code.
    EXPECT_EQ(typed.big5, Utf8ToCp950("中□"));
    // The code writes "0x" and four hex digits per UTF-16 unit: 4E2D for the first character, then
    // the surrogates D842 and DFB7.
    EXPECT_EQ(NameCodeOf(typed.text), "0x4E2D0xD8420xDFB7");
    // A readable code wins over the Big5 text and restores the rare character. With an empty or
    // damaged code, as in the two lines below, the Big5 text is used.
    EXPECT_EQ(UnicodeOfNameCode("0x4E2D0xD8420xDFB7", Utf8ToCp950("中□")), rare);
    EXPECT_EQ(UnicodeOfNameCode("", Utf8ToCp950("中□")), u"中□");
    EXPECT_EQ(UnicodeOfNameCode("0xZZZZ", Utf8ToCp950("王")), u"王");

    // UTF-16 units alone do not decide: 21 plain characters take 21 units and fail, while 13 rare
    // ones take 26 and fit. Each limit is therefore tested at its last fitting length and one
    // character beyond it.
    struct Limit {
        std::u16string text;
        TUnicodeLimit limit;
        bool fits;
    } limits[] = {
        {std::u16string(20, u'王'), NameUnicodeLimit, true},
        {std::u16string(21, u'王'), NameUnicodeLimit, false},
        // 13 characters outside the plane take 26 units, 14 take 28.
        {[] {
             std::u16string t;
             for (int i = 0; i < 13; ++i)
                 t += u"\U00020BB7";
             return t;
         }(),
         NameUnicodeLimit, true},
        {[] {
             std::u16string t;
             for (int i = 0; i < 14; ++i)
                 t += u"\U00020BB7";
             return t;
         }(),
         NameUnicodeLimit, false},
        {std::u16string(40, u'路'), AddressUnicodeLimit, true},
        {std::u16string(41, u'路'), AddressUnicodeLimit, false},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.text.size());
        EXPECT_EQ(FitsUnicodeLimit(TransformUnicodeText(l.text, 0, true, symbols), l.limit), l.fits);
    }
}

TEST_F(BasicRulesTest, AddressListsAndTaxOffice) {
    // Reduces a list to its codes, so that the comparison covers the choice and the order of the
    // entries but not their names.
    auto ids = [](const std::vector<TCodeAndName>& list) {
        std::vector<std::string> codes;
        for (const TCodeAndName& e : list)
            codes.push_back(e.code);
        return codes;
    };
    EXPECT_EQ(CountyList(*module).front().code, "A");
    // Read straight after CountyList, so the county table must still stand on a record that has a
    // name.
    EXPECT_EQ(Utf8Field(module->mpCodeAddr0, "NAME").empty(), false);
    // The villages come from the code tables of the build; if those change, the expected lists
    // here must change too.
    EXPECT_EQ(ids(VillageList(*module, "A", "03")),
              (std::vector<std::string>{"01", "02", "03", "04", "05", "06"}));
    EXPECT_EQ(ids(VillageList(*module, "B", "06")), (std::vector<std::string>{"01", "02"}));
    EXPECT_FALSE(TownList(*module, "A").empty());
    // A county without a real code must give empty lists, not those of a county chosen before.
    for (const char* county : {"", "#"}) {
        EXPECT_TRUE(TownList(*module, county).empty());
        EXPECT_TRUE(VillageList(*module, county, "01").empty());
    }

    // The last row is an address without an office: label and both codes come back empty instead
    // of a neighbour's.
    struct Case {
        const char *county, *town, *village;
        const char* label;
        const char *ctrl, *atm;
    } cases[] = {
        // Counties A and E look the payment code up with town "00".
        {"A", "01", "03", "財政部臺北國稅局松山分局(A0302)", "02", "300"},
        {"E", "07", "02", "財政部高雄國稅局三民稽徵所(E3202)", "02", "349"},
        {"B", "06", "02", "財政部中區國稅局臺中分局(B2102)", "02", "328"},
        {"F", "01", "03", "財政部北區國稅局板橋分局(F1102)", "02", "356"},
        {"A", "09", "01", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.county) + c.town + c.village);
        // The last argument asks for the payment code as well. With false, as checked at the end
        // of the loop, that field stays empty for these same addresses. The label is code page 950
        // text and is converted before comparing.
        const TTaxOffice office = FindTaxOffice(*module, c.county, c.town, c.village, true);
        EXPECT_EQ(Cp950ToUtf8(office.label), c.label);
        EXPECT_EQ(office.ctrl, c.ctrl);
        EXPECT_EQ(office.atm, c.atm);
        EXPECT_TRUE(FindTaxOffice(*module, c.county, c.town, c.village, false).atm.empty());
    }
}

TEST(BasicRules, LockEraAndMarriageNote) {
    // With true the address stays open although a number is given. With false a number locks it
    // and shows the lock, but blanks alone count as no number.
    EXPECT_TRUE(HouseholdAddressLock(true, "1234").enabled);
    EXPECT_FALSE(HouseholdAddressLock(true, "1234").lockShown);
    EXPECT_FALSE(HouseholdAddressLock(false, "1234").enabled);
    EXPECT_TRUE(HouseholdAddressLock(false, "1234").lockShown);
    EXPECT_TRUE(HouseholdAddressLock(false, "  ").enabled);
    EXPECT_FALSE(HouseholdAddressLock(false, "").lockShown);

    // A year before the ROC era is stored with a minus sign, while the editor shows the bare
    // number next to an era choice. "-5" therefore splits into era 1 and "5", and BirthFieldOf
    // joins them again. Leading zeros as in "060" are kept, and an empty year stays empty even in
    // era 1, so no lone "-" is stored.
    EXPECT_EQ(BirthEraOf("-5"), 1);
    EXPECT_EQ(BirthEraOf("060"), 0);
    EXPECT_EQ(BirthEditorText("-5"), "5");
    EXPECT_EQ(BirthFieldOf("5", 1), "-5");
    EXPECT_EQ(BirthFieldOf("060", 0), "060");
    EXPECT_EQ(BirthFieldOf("", 1), "");

    EXPECT_EQ(MarriageNote(false),
              (std::vector<std::string>{"105 年度結婚或離婚登記之夫妻，可選擇合併或分開申報。填",
                                        "寫配偶資料即表合併申報，配偶所得亦應匯入申報。"}));
    EXPECT_EQ(MarriageNote(true),
              (std::vector<std::string>{"106年始登記結婚之夫妻105年度尚不得合併申報。如為(1)106",
                                        "年離婚又結婚者或(2)105年12月31日以前依外國法律結婚，106",
                                        "年始依我國法律補做結婚登記者，請選擇105年12月31日以前",
                                        "結婚，並輸入(1)離婚前或(2)依外國法律結婚之配偶資料。"}));
    // The function returns the address of the variable holding the name, so the test compares
    // pointers, not texts. The last mode has no such variable and gives nullptr, which a caller
    // must check before reading through it.
    EXPECT_EQ(ModeLoginName(LoginModeHousehold), &LoginTaxpayerName);
    EXPECT_EQ(ModeLoginName(LoginModeHealthCard), &LoginTaxpayerName);
    EXPECT_EQ(ModeLoginName(LoginModeCitizenCard), &TaxpayerName);
    EXPECT_EQ(ModeLoginName(LoginModeFinancialCert), &CertLoginName);
    EXPECT_EQ(ModeLoginName(LoginModeInternet), nullptr);
}

} // namespace
