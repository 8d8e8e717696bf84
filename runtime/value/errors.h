// Numbered runtime errors, the statement check and the end of the program thread.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "shared_words.h"
#include "thread.h"

// The runtime's error numbers: the message table in errors.cpp holds one text for each of the
// ordinary ones, the critical ones end the process with their own box.
enum class ErrorNumber : uint32_t {
    None = 0,  // no error: what the file layer's steps return when they succeed
    NextWithoutFor = 1,
    SyntaxError = 2,
    ReturnWithoutGosub = 3,
    OutOfData = 4,
    IllegalFunctionCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    LabelNotDefined = 8,
    SubscriptOutOfRange = 9,
    DuplicateDefinition = 10,
    DivisionByZero = 11,  // critical
    IllegalInDirectMode = 12,
    TypeMismatch = 13,
    OutOfStringSpace = 14,
    StringFormulaTooComplex = 16,
    CannotContinue = 17,
    FunctionNotDefined = 18,
    NoResume = 19,
    ResumeWithoutError = 20,
    DeviceTimeout = 24,
    DeviceFault = 25,
    ForWithoutNext = 26,
    OutOfPaper = 27,
    WhileWithoutWend = 29,
    WendWithoutWhile = 30,
    DuplicateLabel = 33,
    SubprogramNotDefined = 35,
    ArgumentCountMismatch = 37,
    ArrayNotDefined = 38,
    VariableRequired = 40,
    FieldOverflow = 50,
    InternalError = 51,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    BadFileMode = 54,
    FileAlreadyOpen = 55,
    FieldStatementActive = 56,
    DeviceIoError = 57,
    FileAlreadyExists = 58,
    BadRecordLength = 59,
    DiskFull = 61,
    InputPastEndOfFile = 62,
    BadRecordNumber = 63,
    BadFileName = 64,
    TooManyFiles = 67,
    DeviceUnavailable = 68,
    CommunicationBufferOverflow = 69,
    PermissionDenied = 70,
    DiskNotReady = 71,
    DiskMediaError = 72,
    FeatureUnavailable = 73,
    RenameAcrossDisks = 74,
    PathFileAccessError = 75,
    PathNotFound = 76,
    OutOfStackSpace = 256,  // critical
    HeapExhausted = 257,    // critical "Out of memory" #1: heap arrays, record buffers
    InvalidHandle = 258,
    DynamicLibraryMissing = 259,  // critical, and so are the next two (one box for both)
    DynamicLibraryEntryMissing = 260,
    DynamicLibraryOrdinalMissing = 261,
    // 300 to 313 end the program after their box.
    MemoryRegionOutOfRange = 300,
    InvalidSize = 301,
    SourceRegionOutOfRange = 302,
    DestinationRegionOutOfRange = 303,
    SourceAndDestinationRegionsOutOfRange = 304,
    SourceFreed = 305,
    DestinationFreed = 306,
    MemoryAlreadyFreed = 307,
    MemoryFreed = 308,
    MemoryNotInitialized = 309,
    SourceNotInitialized = 310,
    DestinationNotInitialized = 311,
    SourceAndDestinationNotInitialized = 312,
    SourceAndDestinationFreed = 313,
    // 502 to 518: critical "Out of memory" #2 to #18, one number for each store that can run
    // out.
    ImageTableGrowth = 502,
    FreeHandleStackGrowth = 503,
    ProcedureScratchMemory = 504,
    ConventionalRequestTooLarge = 505,
    ConventionalMemoryFull = 506,
    ConventionalBlockListFull = 507,
    RecordPoolListGrowth = 508,
    VariableSegmentListGrowth = 509,
    ArenaListGrowth = 510,
    TemporaryListGrowth = 511,
    ArenaGrowth = 512,
    VariableSegmentFull = 513,
    BackDescriptorRoom = 514,
    SecondBackDescriptorRoom = 515,
    LastOutOfMemory = 518,
};

// The fixed message of an error number ("Unprintable error" for numbers not in the table).
const char* Err_Message(uint32_t number);

// Records a runtime error for the current statement (only the first one counts; a number
// below 1 or beyond 32 bits becomes 5).
// Critical numbers show their box at once and end the process; they do not return.
void Err_Raise(int64_t number);
inline void Err_Raise(ErrorNumber number) {
    Err_Raise(static_cast<int64_t>(number));
}

// The pending error of the current statement, 0 when none. Every runtime operation that can
// fail looks at this first and does nothing while it is non-zero.
uint32_t Err_Pending();
inline bool Err_IsPending() {
    return Err_Pending() != 0;
}

// Runs at the end of a statement when the check request flag is set: waits on the wait mask,
// stops the program thread when the program is closing, and shows the error box for a
// pending error. Returns whether the statement must run again (never, without a handler).
bool Err_CheckPoint(int line);

// The cheap part of the statement check that every statement of the game ends with.
inline void Err_EndStatement(int line) {
    if (Rt_Words().checkRequest.load(std::memory_order_acquire) != 0) Err_CheckPoint(line);
    plat::Thread_Preempt();
}

// Ends a statement of the game: `STMT(Scr_Print(text, true));`. For a statement that declares
// a variable, write the declaration and then `END_STATEMENT;`.
#define STMT(...)                   \
    do {                            \
        __VA_ARGS__;                \
        Err_EndStatement(__LINE__); \
    } while (false)
#define END_STATEMENT Err_EndStatement(__LINE__)

// Thrown by Rt_ParkProgramThread to unwind the program thread's stack; caught only at the
// thread's entry. Game code never catches it.
struct ProgramThreadExit {};

// Marks the calling thread as the program thread (called at its entry).
void Rt_SetProgramThread();
bool Rt_IsProgramThread();

// Parks the program thread until shutdown and then ends it. Never returns.
[[noreturn]] void Rt_ParkProgramThread();

// Ends the program as a critical error does: exit code 0 through the shutdown sequence when
// called on the program thread, immediately otherwise. Never returns.
[[noreturn]] void Rt_CriticalExit();

// A routine the statement check runs on the program thread whenever it is requested, also
// while the program waits there (the replay driver reads the game's state through it).
using Err_TrapHook = void (*)();
void Err_SetTrapHook(Err_TrapHook hook);

// Forgets any pending error (used when a fresh program starts in the same process).
void Err_Reset();
