#include "app/win32_command_line.h"

#include <cstddef>

#include "desktop/win32/win32_system.h"

namespace app {

namespace {

bool WriteAll(HANDLE to, const std::string& text) {
  if (to == nullptr || to == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  return WriteFile(to, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

// A program built for the GUI gets no handles of the console it was started from: it opens
// that console's output itself, once attached.
HANDLE ParentConsole() {
  static HANDLE console = [] {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return INVALID_HANDLE_VALUE;
    return CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  }();
  return console;
}

void Put(DWORD stdHandle, const std::string& text, UINT boxIcon) {
  if (text.empty()) return;
  if (WriteAll(GetStdHandle(stdHandle), text)) return;
  if (WriteAll(ParentConsole(), text)) return;
  MessageBoxA(nullptr, text.c_str(), "taskmole", MB_OK | boxIcon);
}

}  // namespace

std::vector<std::string> SplitCommandLine(const char* commandLine) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (const char* c = commandLine != nullptr ? commandLine : ""; *c != '\0'; ++c) {
    std::size_t backslashes = 0;
    while (c[backslashes] == '\\')
      ++backslashes;
    if (c[backslashes] == '"') {
      // 2n backslashes before a quote are n, and the quote opens or closes; 2n + 1 are n and a
      // quote of the word's own.
      word.append(backslashes / 2, '\\');
      c += backslashes;
      inWord = true;
      if (backslashes % 2 == 1) {
        word += '"';
        continue;
      }
    } else if (backslashes > 0) {
      word.append(backslashes, '\\');
      c += backslashes - 1;
      inWord = true;
      continue;
    }
    if (*c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (*c == ' ' || *c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += *c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

int Tell(const CommandLineAnswer& answer) {
  Put(STD_OUTPUT_HANDLE, answer.out, MB_ICONINFORMATION);
  Put(STD_ERROR_HANDLE, answer.err, MB_ICONERROR);
  return answer.status;
}

}  // namespace app
