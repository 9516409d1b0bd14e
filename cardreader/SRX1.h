/*
 * Declares the C interface of the library and a table that numbers its functions. A session opens
 * a port with init_reader, polls for a card with sc_poll, exchanges commands through T1_apdu or
 * FreeSR, and closes with exit_reader. Reader frames from Free800 and card blocks from FreeSR both
 * travel through the Sio functions, which keep the state of each port. Success is not coded alike
 * everywhere: some functions answer 0, others 1 or a count, so check each one before testing its
 * result.
 */
#pragma once
// SRX1: a smart-card reader on a serial port. The exported functions below
// are the library's whole interface: plain C functions with 32-bit integer
// and pointer arguments that answer with non-negative results or small
// negative codes, pass bytes as upper-case hexadecimal text and never raise
// or show anything.
#include <stdint.h>

#ifdef __cplusplus
// C linkage keeps the plain names that SRX1Ordinals lists, and default visibility exports them
// even when the build hides symbols.
#define SRX1_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define SRX1_EXPORT __attribute__((visibility("default")))
#endif

// Serial ports 0 to 15.
SRX1_EXPORT int32_t SioBaud(int32_t port, int32_t speed);
SRX1_EXPORT int32_t SioBrkSig(int32_t port, int32_t letter);
SRX1_EXPORT int32_t SioCTS(int32_t port);
SRX1_EXPORT int32_t SioDCD(int32_t port);
SRX1_EXPORT int32_t SioDebug(int32_t value);
// Answers 1 when the port was closed and 0 when the system's close failed.
SRX1_EXPORT int32_t SioDone(int32_t port);
SRX1_EXPORT int32_t SioDSR(int32_t port);
// 'S' raises the line, 'C' lowers it and 'R' answers the last request; SioRTS takes the same
// letters.
SRX1_EXPORT int32_t SioDTR(int32_t port, int32_t letter);
SRX1_EXPORT int32_t SioFlow(int32_t port, int32_t letter);
// Answers the byte, 0 to 255, or -100 when nothing is waiting.
SRX1_EXPORT int32_t SioGetc(int32_t port);
SRX1_EXPORT int32_t SioGets(int32_t port, char* buffer, int32_t size);
SRX1_EXPORT int32_t SioInfo(int32_t letter);
SRX1_EXPORT int32_t SioParms(int32_t port, int32_t parity, int32_t stopBits, int32_t wordLength);
SRX1_EXPORT int32_t SioPutc(int32_t port, int32_t byte);
SRX1_EXPORT int32_t SioPuts(int32_t port, const char* buffer, int32_t count);
SRX1_EXPORT int32_t SioRead(int32_t port, int32_t offset);
SRX1_EXPORT int32_t SioReset(int32_t port, int32_t inputQueueSize, int32_t outputQueueSize);
SRX1_EXPORT int32_t SioRI(int32_t port);
SRX1_EXPORT int32_t SioRTS(int32_t port, int32_t letter);
SRX1_EXPORT int32_t SioRxClear(int32_t port);
SRX1_EXPORT int32_t SioRxQue(int32_t port);
SRX1_EXPORT int32_t SioStatus(int32_t port, int32_t mask);
SRX1_EXPORT int32_t SioTxClear(int32_t port);
SRX1_EXPORT int32_t SioTxQue(int32_t port);
SRX1_EXPORT int32_t SioUnGetc(int32_t port, int32_t byte);
SRX1_EXPORT int32_t SioWinError(char* buffer, int32_t size);

// Hexadecimal conversions and card cryptography.
SRX1_EXPORT int32_t Pack(char* text, int32_t length);
SRX1_EXPORT int32_t Unpack(char* buffer, int32_t count);
SRX1_EXPORT int32_t Des(int32_t mode, char* key, char* data, char* output);
SRX1_EXPORT int32_t Xorf(const char* a, const char* b, char* output);
SRX1_EXPORT int32_t Pmac(const char* key, const char* iv, const char* data, int32_t length, char* output);
SRX1_EXPORT int32_t Lrcf(char* text, int32_t length);
SRX1_EXPORT int32_t Pmac1(const char* key, const char* iv, const char* data, int32_t length, char* output);
SRX1_EXPORT int32_t Pmac2(const char* key, const char* iv, const unsigned char* data, int32_t count,
                          char* output);
SRX1_EXPORT int32_t Session_Auth(const char* a, const char* b, char* output);
SRX1_EXPORT int32_t Pack_Dat(char* text, unsigned char* bytes, int32_t length);
SRX1_EXPORT int32_t Fmac(const char* key, const char* iv, const unsigned char* data, int32_t count,
                         char* output);
SRX1_EXPORT int32_t adjparity(const char* key, char* output);
SRX1_EXPORT int32_t Pmac3(const char* key, const char* iv, const char* buffer, int32_t count, char* output);
SRX1_EXPORT int32_t Tdes_Encipher(const char* key, const char* data, char* output);
SRX1_EXPORT int32_t Tdes_Decipher(const char* key, const char* data, char* output);
SRX1_EXPORT int32_t Tdes_Divert(const char* key, const char* data, char* output);
SRX1_EXPORT int32_t Tdes_Mac(const char* key, const char* iv, const char* data, int32_t length, char* output);

// The reader and the card behind it.
SRX1_EXPORT int32_t FreeSR(int32_t port, const unsigned char* data, int32_t count, unsigned char* answer);
// `length` counts characters, at most 512, and the result counts the characters written to
// `answer`, without a terminator: up to 516. The check byte is included just when the reply has no
// data, which gives 8 characters. 0 means the reader stayed silent, -1 a bad argument or a broken
// reply.
SRX1_EXPORT int32_t Free800(int32_t port, const char* command, int32_t length, char* answer);
SRX1_EXPORT int32_t Free900(int32_t port, const char* command, int32_t length, char* answer);
// Answers 0, not a length, when the reader replied. It also restarts the block sequence, so the
// next FreeSR sends its first block with sequence bit 0.
SRX1_EXPORT int32_t sc_poll(int32_t port, char* answer, int32_t unused);
SRX1_EXPORT int32_t sc_can(int32_t port);
// Just the low bytes of lc and le count, so 256 acts as 0. `data` supplies 2·lc hexadecimal
// characters and then receives at most 2·le, so one buffer must fit both; sw1 and sw2 may be null.
SRX1_EXPORT int32_t T1_apdu(int32_t port, int32_t cla, int32_t ins, int32_t p1, int32_t p2, int32_t lc,
                            char* data, int32_t le, unsigned char* sw1, unsigned char* sw2);
// Opens the port and sets 8 data bits, even parity, one stop bit and speed code 5, which is 9600.
SRX1_EXPORT int32_t init_reader(int32_t port);
SRX1_EXPORT int32_t exit_reader(int32_t port);

// The ordinal of every export, as callers that link by number know them.
// ELF links by name; the table keeps the numbers for those callers.
struct SRX1Ordinal {
    int32_t ordinal;
    const char* name;
};

// Entries run from 1 to 51 without gaps, so ordinal n is at index n - 1. Being static, the table
// is copied into each source file that includes this header.
static const struct SRX1Ordinal SRX1Ordinals[] = {
    {1, "SioBaud"},        {2, "SioBrkSig"},    {3, "SioCTS"},       {4, "SioDCD"},
    {5, "SioDebug"},       {6, "SioDone"},      {7, "SioDSR"},       {8, "SioDTR"},
    {9, "SioFlow"},        {10, "SioGetc"},     {11, "SioGets"},     {12, "SioInfo"},
    {13, "SioParms"},      {14, "SioPutc"},     {15, "SioPuts"},     {16, "SioRead"},
    {17, "SioReset"},      {18, "SioRI"},       {19, "SioRTS"},      {20, "SioRxClear"},
    {21, "SioRxQue"},      {22, "SioStatus"},   {23, "SioTxClear"},  {24, "SioTxQue"},
    {25, "SioUnGetc"},     {26, "SioWinError"}, {27, "Pack"},        {28, "Unpack"},
    {29, "Des"},           {30, "Xorf"},        {31, "Pmac"},        {32, "Lrcf"},
    {33, "FreeSR"},        {34, "Pmac1"},       {35, "Pmac2"},       {36, "Session_Auth"},
    {37, "Pack_Dat"},      {38, "Fmac"},        {39, "adjparity"},   {40, "Pmac3"},
    {41, "Free800"},       {42, "Free900"},     {43, "sc_poll"},     {44, "sc_can"},
    {45, "T1_apdu"},       {46, "init_reader"}, {47, "exit_reader"}, {48, "Tdes_Encipher"},
    {49, "Tdes_Decipher"}, {50, "Tdes_Divert"}, {51, "Tdes_Mac"},
};
