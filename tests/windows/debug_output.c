/* Linked into every Windows test program: GoogleTest's reports reach a debugger only when one is
   attached. GoogleTest hands each skipped or failed assertion to OutputDebugStringA besides
   stdout; that call raises DBG_PRINTEXCEPTION_C and catches it inside kernelbase. Under 32-bit
   Wine run by qemu-user, such a raise ends the whole process ("stack smashing detected", a wine
   client error or a trap) whenever another thread of it is blocked in a wait, and GoogleTest's
   watcher thread of its thread-local values always is. 64-bit Wine and Windows are not affected.
   The programs' import of OutputDebugStringA is answered here, before the system library's, by a
   function that passes the text on only to an attached debugger. */
#include <windows.h>

typedef void(WINAPI* DebugOutputFn)(LPCSTR);

static void WINAPI DebugOutputToDebugger(LPCSTR text) {
  static DebugOutputFn system = NULL;
  if (!IsDebuggerPresent()) return;
  if (system == NULL) {
    FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "OutputDebugStringA");
    if (found == NULL) return;
    system = (DebugOutputFn)(void (*)(void))found;
  }
  system(text);
}

#ifdef _WIN64
DebugOutputFn pt_debug_output __asm__("__imp_OutputDebugStringA") = DebugOutputToDebugger;
#else
DebugOutputFn pt_debug_output __asm__("__imp__OutputDebugStringA@4") = DebugOutputToDebugger;
#endif
