// The error table, Err_Raise, the statement check and the parking of the program thread.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "errors.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform.h"

namespace {

struct ErrorText {
    ErrorNumber number;
    const char* message;
};

constexpr ErrorText kErrors[] = {
    {ErrorNumber::NextWithoutFor, "NEXT without FOR"},
    {ErrorNumber::SyntaxError, "Syntax error"},
    {ErrorNumber::ReturnWithoutGosub, "RETURN without GOSUB"},
    {ErrorNumber::OutOfData, "Out of DATA"},
    {ErrorNumber::IllegalFunctionCall, "Illegal function call"},
    {ErrorNumber::Overflow, "Overflow"},
    {ErrorNumber::OutOfMemory, "Out of memory"},
    {ErrorNumber::LabelNotDefined, "Label not defined"},
    {ErrorNumber::SubscriptOutOfRange, "Subscript out of range"},
    {ErrorNumber::DuplicateDefinition, "Duplicate definition"},
    {ErrorNumber::IllegalInDirectMode, "Illegal in direct mode"},
    {ErrorNumber::TypeMismatch, "Type mismatch"},
    {ErrorNumber::OutOfStringSpace, "Out of string space"},
    {ErrorNumber::StringFormulaTooComplex, "String formula too complex"},
    {ErrorNumber::CannotContinue, "Cannot continue"},
    {ErrorNumber::FunctionNotDefined, "Function not defined"},
    {ErrorNumber::NoResume, "No RESUME"},
    {ErrorNumber::ResumeWithoutError, "RESUME without error"},
    {ErrorNumber::DeviceTimeout, "Device timeout"},
    {ErrorNumber::DeviceFault, "Device fault"},
    {ErrorNumber::ForWithoutNext, "FOR without NEXT"},
    {ErrorNumber::OutOfPaper, "Out of paper"},
    {ErrorNumber::WhileWithoutWend, "WHILE without WEND"},
    {ErrorNumber::WendWithoutWhile, "WEND without WHILE"},
    {ErrorNumber::DuplicateLabel, "Duplicate label"},
    {ErrorNumber::SubprogramNotDefined, "Subprogram not defined"},
    {ErrorNumber::ArgumentCountMismatch, "Argument-count mismatch"},
    {ErrorNumber::ArrayNotDefined, "Array not defined"},
    {ErrorNumber::VariableRequired, "Variable required"},
    {ErrorNumber::FieldOverflow, "FIELD overflow"},
    {ErrorNumber::InternalError, "Internal error"},
    {ErrorNumber::BadFileNameOrNumber, "Bad file name or number"},
    {ErrorNumber::FileNotFound, "File not found"},
    {ErrorNumber::BadFileMode, "Bad file mode"},
    {ErrorNumber::FileAlreadyOpen, "File already open"},
    {ErrorNumber::FieldStatementActive, "FIELD statement active"},
    {ErrorNumber::DeviceIoError, "Device I/O error"},
    {ErrorNumber::FileAlreadyExists, "File already exists"},
    {ErrorNumber::BadRecordLength, "Bad record length"},
    {ErrorNumber::DiskFull, "Disk full"},
    {ErrorNumber::InputPastEndOfFile, "Input past end of file"},
    {ErrorNumber::BadRecordNumber, "Bad record number"},
    {ErrorNumber::BadFileName, "Bad file name"},
    {ErrorNumber::TooManyFiles, "Too many files"},
    {ErrorNumber::DeviceUnavailable, "Device unavailable"},
    {ErrorNumber::CommunicationBufferOverflow, "Communication-buffer overflow"},
    {ErrorNumber::PermissionDenied, "Permission denied"},
    {ErrorNumber::DiskNotReady, "Disk not ready"},
    {ErrorNumber::DiskMediaError, "Disk-media error"},
    {ErrorNumber::FeatureUnavailable, "Feature unavailable"},
    {ErrorNumber::RenameAcrossDisks, "Rename across disks"},
    {ErrorNumber::PathFileAccessError, "Path/File access error"},
    {ErrorNumber::PathNotFound, "Path not found"},
    {ErrorNumber::InvalidHandle, "Invalid handle"},
    {ErrorNumber::MemoryRegionOutOfRange, "Memory region out of range"},
    {ErrorNumber::InvalidSize, "Invalid size"},
    {ErrorNumber::SourceRegionOutOfRange, "Source memory region out of range"},
    {ErrorNumber::DestinationRegionOutOfRange, "Destination memory region out of range"},
    {ErrorNumber::SourceAndDestinationRegionsOutOfRange,
     "Source and destination memory regions out of range"},
    {ErrorNumber::SourceFreed, "Source memory has been freed"},
    {ErrorNumber::DestinationFreed, "Destination memory has been freed"},
    {ErrorNumber::MemoryAlreadyFreed, "Memory already freed"},
    {ErrorNumber::MemoryFreed, "Memory has been freed"},
    {ErrorNumber::MemoryNotInitialized, "Memory not initialized"},
    {ErrorNumber::SourceNotInitialized, "Source memory not initialized"},
    {ErrorNumber::DestinationNotInitialized, "Destination memory not initialized"},
    {ErrorNumber::SourceAndDestinationNotInitialized,
     "Source and destination memory not initialized"},
    {ErrorNumber::SourceAndDestinationFreed, "Source and destination memory have been freed"},
};

constexpr uint32_t Number(ErrorNumber number) {
    return static_cast<uint32_t>(number);
}

bool IsFatal(uint32_t number) {
    return number >= Number(ErrorNumber::MemoryRegionOutOfRange) &&
           number <= Number(ErrorNumber::SourceAndDestinationFreed);
}

// Text and caption of a critical number; false when the number is not critical.
bool CriticalBox(int64_t number, std::string& text, std::string& caption) {
    caption = "Critical Error";
    switch (number) {
        case Number(ErrorNumber::DivisionByZero):
            text = "Division by zero";
            return true;
        case Number(ErrorNumber::OutOfStackSpace):
            text = "Out of stack space";
            return true;
        case Number(ErrorNumber::DynamicLibraryMissing):
            text = "Cannot find dynamic library file";
            return true;
        case Number(ErrorNumber::DynamicLibraryEntryMissing):
        case Number(ErrorNumber::DynamicLibraryOrdinalMissing):
            text = "Sub/Function does not exist in dynamic library";
            return true;
        default:
            break;
    }
    // The "Out of memory" boxes are numbered: #1 for the heap, #2 to #18 for the stores after it.
    int64_t memory_box = 0;
    if (number == Number(ErrorNumber::HeapExhausted)) memory_box = 1;
    if (number >= Number(ErrorNumber::ImageTableGrowth) &&
        number <= Number(ErrorNumber::LastOutOfMemory)) {
        memory_box = number - Number(ErrorNumber::ImageTableGrowth) + 2;
    }
    if (memory_box == 0) return false;
    text = "Out of memory";
    caption = "Critical Error #" + std::to_string(memory_box);
    return true;
}

plat::BoxAnswer ShowBox(const std::string& caption, const std::string& text,
                        plat::BoxButtons buttons) {
    // The box's words also go to standard error: there is no log, and a player who reports a
    // fault can copy them from there.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    plat::MessageBox* box = plat::Plat().message_box;
    return box == nullptr ? plat::BoxAnswer::NotShown : box->show(caption, text, buttons);
}

// Only the program thread reads or writes the pending error. In a browser the runtime's
// threads are fibers of the page's one thread, which know each other by fiber.
#ifdef __EMSCRIPTEN__
const void* g_program_fiber = nullptr;
#else
thread_local bool t_is_program_thread = false;
#endif
uint32_t g_pending_error = 0;  // program-thread state: the first error of the statement
// Set before the program thread starts and only read by it afterwards.
std::atomic<Err_TrapHook> g_trap_hook{nullptr};

void RunTrapHook() {
    if (Err_TrapHook hook = g_trap_hook.load(std::memory_order_acquire)) hook();
}

// The program thread's waits at its statement check and while parked: until the program-wake
// signal moves past `seen` (a cleared wait bit, a request, the stop flag) or `timeout_ms` have
// passed. Every writer of those words notifies the signal, so the timeout is only a safety net.
void WaitForWake(uint32_t seen, uint32_t timeout_ms) {
    plat::Clock* clock = plat::Plat().clock;
    if (clock != nullptr) {
        clock->wait(Rt_Words().programWake, seen, timeout_ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    }
}

// Longest look-again interval while the statement check holds the program thread.
constexpr uint32_t kCheckWaitMs = 100;
// The parked program thread looks at the stop flag at least this often.
constexpr uint32_t kParkedWaitMs = 16;

}  // namespace

const char* Err_Message(uint32_t number) {
    for (const ErrorText& entry : kErrors) {
        if (Number(entry.number) == number) return entry.message;
    }
    return "Unprintable error";
}

uint32_t Err_Pending() {
    return g_pending_error;
}

void Err_Reset() {
    g_pending_error = 0;
}

void Err_SetTrapHook(Err_TrapHook hook) {
    g_trap_hook.store(hook, std::memory_order_release);
}

#ifdef __EMSCRIPTEN__
void Rt_SetProgramThread() {
    g_program_fiber = plat::Thread_CurrentFiber();
}

bool Rt_IsProgramThread() {
    return g_program_fiber != nullptr && plat::Thread_CurrentFiber() == g_program_fiber;
}
#else
void Rt_SetProgramThread() {
    t_is_program_thread = true;
}

bool Rt_IsProgramThread() {
    return t_is_program_thread;
}
#endif

void Err_Raise(int64_t number) {
    std::string text;
    std::string caption;
    if (CriticalBox(number, text, caption)) {
        ShowBox(caption, text, plat::BoxButtons::Ok);
        Rt_CriticalExit();
    }
    if (g_pending_error != 0) return;
    // A number the 32-bit pending word cannot hold counts as one below 1.
    const bool fits = number >= 1 && number <= int64_t{UINT32_MAX};
    g_pending_error =
        fits ? static_cast<uint32_t>(number) : Number(ErrorNumber::IllegalFunctionCall);
    Rt_Words().checkRequest.store(1, std::memory_order_release);
}

bool Err_CheckPoint(int line) {
    SharedWords& words = Rt_Words();
    words.checkRequest.store(0, std::memory_order_release);
    for (;;) {
        const uint32_t seen = words.programWake.generation();
        if (words.waitMask.load(std::memory_order_acquire) == 0 &&
            words.stop.load(std::memory_order_acquire) == 0) {
            break;
        }
        if (words.stop.load(std::memory_order_acquire) != 0) Rt_ParkProgramThread();
        RunTrapHook();
        WaitForWake(seen, kCheckWaitMs);
    }
    const uint32_t number = g_pending_error;
    if (number == 0) {
        // The program's event traps would be served here; the game defines none.
        RunTrapHook();
        return false;
    }

    std::string text = "Line:" + std::to_string(line) + "\n" + Err_Message(number);
    std::string caption;
    if (IsFatal(number)) {
        caption = "Critical Error #" + std::to_string(number);
        ShowBox(caption, text, plat::BoxButtons::Ok);
        Rt_CriticalExit();
    }
    text += "\nContinue?";
    caption = "Unhandled Error #" + std::to_string(number);
    const plat::BoxAnswer answer = ShowBox(caption, text, plat::BoxButtons::YesNo);
    if (answer == plat::BoxAnswer::Yes || answer == plat::BoxAnswer::NotShown) {
        g_pending_error = 0;
        return false;
    }
    words.programEnded.store(1, std::memory_order_release);
    Rt_ParkProgramThread();
}

void Rt_ParkProgramThread() {
    SharedWords& words = Rt_Words();
    words.finishedThreads.fetch_or(kFinishedProgram, std::memory_order_acq_rel);
    for (;;) {
        const uint32_t seen = words.programWake.generation();
        if (words.stop.load(std::memory_order_acquire) != 0) break;
        WaitForWake(seen, kParkedWaitMs);
    }
#ifdef __EMSCRIPTEN__
    // The page is built without C++ exceptions: the program's fiber simply ends here.
    plat::Thread_Exit();
#else
    throw ProgramThreadExit{};
#endif
}

void Rt_CriticalExit() {
    if (Rt_IsProgramThread()) {
        Rt_Words().exitCode.store(0, std::memory_order_release);
        Rt_Words().programEnded.store(1, std::memory_order_release);
        Rt_ParkProgramThread();
    }
    std::_Exit(0);
}
