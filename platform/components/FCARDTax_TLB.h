/*
 * Describes an outside payment server as abstract classes in which a method's place in the
 * declaration order decides which server entry a call reaches. A caller creates an object through
 * one of the Co structs, hands over the payment data with the Set methods, then calls PayTax or
 * Authorize, which writes a result number. That number decides which of the Get methods apply
 * afterwards. Chip-card payment and account debit share one base, while the credit-card interface
 * stands alone because its positions differ.
 */
#pragma once
// The interfaces of the outside financial-card payment server: chip-card
// payment (ICApi), on-line account debit (IDApi) and credit-card
// authorisation (CardApi). Members stand at the server's positions, counted
// from 1; the positions the program does not call are kept as Reserved
// entries so that every named member keeps its place. Texts are UTF-16.
#include "platform/ComObj.h"

#include <cstdint>
#include <string>

// The semicolon is part of the macro, so entries can follow each other on one line. The number
// goes into the method name because a derived interface that repeated a base name with the same
// signature would override that entry instead of adding a new one.
#define FCARD_RESERVED(n) virtual HRESULT Reserved##n() = 0;

// Positions 1 to 43, shared by the chip-card payment and the account debit.
class IFCardPayApi : public IUnknown {
public:
    FCARD_RESERVED(1) FCARD_RESERVED(2) FCARD_RESERVED(3) FCARD_RESERVED(4) FCARD_RESERVED(5) FCARD_RESERVED(6)
    virtual HRESULT SetPaymentPage(const std::u16string& address) = 0; // 7
    virtual HRESULT SetPaymentType(const std::u16string& type) = 0;    // 8
    FCARD_RESERVED(9)
    virtual HRESULT SetCityID(const std::u16string& city) = 0; // 10
    FCARD_RESERVED(11)
    virtual HRESULT SetOrgID(const std::u16string& taxOffice) = 0; // 12
    FCARD_RESERVED(13)
    virtual HRESULT SetTownID(const std::u16string& town) = 0; // 14
    FCARD_RESERVED(15)
    virtual HRESULT SetIdnBan(const std::u16string& idn) = 0; // 16
    FCARD_RESERVED(17) FCARD_RESERVED(18) FCARD_RESERVED(19)
    virtual HRESULT SetTaxMonth(const std::u16string& month) = 0; // 20
    FCARD_RESERVED(21)
    virtual HRESULT SetPaymentDeadline(const std::u16string& deadline) = 0; // 22
    FCARD_RESERVED(23)
    virtual HRESULT SetAmount(const std::u16string& amount) = 0; // 24
    FCARD_RESERVED(25) FCARD_RESERVED(26)
    virtual HRESULT GetPayedAmount(std::u16string& amount) = 0; // 27
    FCARD_RESERVED(28)
    virtual HRESULT GetTxnAmount(std::u16string& amount) = 0; // 29
    FCARD_RESERVED(30)
    virtual HRESULT GetLastStan(std::u16string& stan) = 0; // 31: after result 0
    FCARD_RESERVED(32)
    virtual HRESULT GetLastStanRefused(std::u16string& stan) = 0; // 33: after result -1
    FCARD_RESERVED(34)
    virtual HRESULT GetTxnNo(std::u16string& txnNo) = 0; // 35
    FCARD_RESERVED(36)
    virtual HRESULT GetCodeText(std::u16string& code) = 0; // 37: with result 3
    FCARD_RESERVED(38)
    virtual HRESULT GetErrorText(std::u16string& text) = 0; // 39
    virtual HRESULT GetVersion(std::u16string& version) = 0; // 40
    // These three close the base at 43 entries, so the first method a derived interface declares
    // lands on 44.
    FCARD_RESERVED(41) FCARD_RESERVED(42) FCARD_RESERVED(43)

protected:
    // Not virtual, since a virtual destructor would take up table entries at the end of this class
    // and push PayTax off 44 and 46. Being protected, it also stops callers from deleting an
    // object through the interface; the Create functions below hand out a ComPtr instead.
    ~IFCardPayApi() = default;
};

class IIDApi : public IFCardPayApi {
public:
    static constexpr IID IID_ = MakeGUID("{188C71CD-EF67-4300-A8F9-51393DE5CB08}");
    // Gives two separate answers: the HRESULT tells about the call itself, result how the payment
    // ended. Both need a look before the Get methods are read.
    virtual HRESULT PayTax(int16_t& result) = 0; // 44

protected:
    ~IIDApi() = default;
};

class IICApi : public IFCardPayApi {
public:
    static constexpr IID IID_ = MakeGUID("{E5206BB4-4A0D-49B2-AF24-A0F7FB32CC79}");
    // Without these two entries PayTax would land on 44, its place in IIDApi. The method has the
    // same name in both interfaces but not the same position, so one cannot stand in for the
    // other.
    FCARD_RESERVED(44) FCARD_RESERVED(45)
    virtual HRESULT PayTax(int16_t& result) = 0; // 46

protected:
    ~IICApi() = default;
};

// Not derived from IFCardPayApi although many names recur. The shared Set methods keep their
// positions from 7 to 24, but GetTxnAmount is at 25 here against 29 there, and GetPayedAmount at
// 49 against 27.
class ICardApi : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{3E038713-93F0-4257-A4D6-90B726A17619}");
    virtual HRESULT GetErrorCode(int32_t& code) = 0; // 1
    FCARD_RESERVED(2)
    virtual HRESULT GetErrorText(std::u16string& text) = 0; // 3
    FCARD_RESERVED(4) FCARD_RESERVED(5) FCARD_RESERVED(6)
    virtual HRESULT SetPaymentPage(const std::u16string& address) = 0; // 7
    virtual HRESULT SetPaymentType(const std::u16string& type) = 0;    // 8
    FCARD_RESERVED(9)
    virtual HRESULT SetCityID(const std::u16string& city) = 0; // 10
    FCARD_RESERVED(11)
    virtual HRESULT SetOrgID(const std::u16string& taxOffice) = 0; // 12
    FCARD_RESERVED(13)
    virtual HRESULT SetTownID(const std::u16string& town) = 0; // 14
    FCARD_RESERVED(15)
    virtual HRESULT SetIdnBan(const std::u16string& idn) = 0; // 16
    FCARD_RESERVED(17)
    virtual HRESULT SetExtra(const std::u16string& text) = 0; // 18: handed an empty text
    FCARD_RESERVED(19)
    virtual HRESULT SetTaxMonth(const std::u16string& month) = 0; // 20
    FCARD_RESERVED(21)
    virtual HRESULT SetPaymentDeadline(const std::u16string& deadline) = 0; // 22
    FCARD_RESERVED(23)
    virtual HRESULT SetAmount(const std::u16string& amount) = 0;    // 24
    virtual HRESULT GetTxnAmount(std::u16string& amount) = 0;       // 25
    virtual HRESULT SetHolderIDN(const std::u16string& idn) = 0;    // 26
    FCARD_RESERVED(27)
    virtual HRESULT SetCardNo(const std::u16string& cardNo) = 0; // 28
    FCARD_RESERVED(29)
    virtual HRESULT SetValidDate(const std::u16string& expiry) = 0; // 30
    FCARD_RESERVED(31) FCARD_RESERVED(32)
    virtual HRESULT GetAuthAmount(std::u16string& amount) = 0; // 33
    FCARD_RESERVED(34)
    virtual HRESULT GetLastStan(std::u16string& stan) = 0; // 35: after result 0
    FCARD_RESERVED(36)
    virtual HRESULT GetLastStanRefused(std::u16string& stan) = 0; // 37: after a result above 0
    FCARD_RESERVED(38)
    virtual HRESULT GetTxnNo(std::u16string& txnNo) = 0; // 39
    FCARD_RESERVED(40) FCARD_RESERVED(41) FCARD_RESERVED(42)
    virtual HRESULT GetRefusalText(std::u16string& text) = 0; // 43
    FCARD_RESERVED(44)
    virtual HRESULT GetApproveNo(std::u16string& approveNo) = 0; // 45
    FCARD_RESERVED(46)
    virtual HRESULT GetApproveDateTime(std::u16string& dateTime) = 0; // 47
    FCARD_RESERVED(48)
    virtual HRESULT GetPayedAmount(std::u16string& amount) = 0; // 49
    FCARD_RESERVED(50)
    virtual HRESULT GetEarlierCardNo(std::u16string& cardNo) = 0; // 51
    FCARD_RESERVED(52)
    virtual HRESULT GetEarlierApproveNo(std::u16string& approveNo) = 0; // 53
    FCARD_RESERVED(54)
    virtual HRESULT GetEarlierApproveDateTime(std::u16string& dateTime) = 0; // 55
    virtual HRESULT GetVersion(std::u16string& version) = 0;                  // 56
    FCARD_RESERVED(57)
    virtual HRESULT GetCodeErrorText(int32_t code, std::u16string& text) = 0; // 58
    // A refusal is told by a positive result here, whereas PayTax marks it with -1, so the two
    // results cannot be tested by the same rule.
    virtual HRESULT Authorize(int16_t& result) = 0;                          // 59

protected:
    ~ICardApi() = default;
};

#undef FCARD_RESERVED

// A class id names the object to create, the IID_ of an interface the view of it; they differ and
// must not be swapped.
inline constexpr CLSID CLASS_ICApi = MakeGUID("{8ABE2E46-0819-4B1A-9776-EC432F21B6ED}");
inline constexpr CLSID CLASS_CardApi = MakeGUID("{5A05EEEC-F8B6-42D1-85E6-9C34E29295E0}");
inline constexpr CLSID CLASS_IDApi = MakeGUID("{BD1990A6-D89F-4701-9856-1BB5D5F4F534}");
inline constexpr const char* ICApiProgID = "FCARDTax.ICApi";
inline constexpr const char* CardApiProgID = "FCARDTax.CardApi";

// Each of these structs ties a class id to the interface that fits it. A mismatched pair would
// still compile, as CreateComObject takes the two separately.
struct CoICApi {
    static ComPtr<IICApi> Create() { return CreateComObject<IICApi>(CLASS_ICApi); }
};
struct CoCardApi {
    static ComPtr<ICardApi> Create() { return CreateComObject<ICardApi>(CLASS_CardApi); }
};
struct CoIDApi {
    static ComPtr<IIDApi> Create() { return CreateComObject<IIDApi>(CLASS_IDApi); }
};
