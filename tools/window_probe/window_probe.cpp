// Looks at a running Orvo Client from another process, as scripts/run does
// after starting it:
//
//   window_probe.exe wait SECONDS   waits until the main window's pane 0
//                                   says "Ready" and its tree (when it has
//                                   one) holds items, then prints the title,
//                                   every status pane and the tree's items;
//                                   exit 0 when ready, 1 when the time ran
//                                   out (what there is is printed), 2 when
//                                   no main window appeared
//   window_probe.exe check SECONDS  starts an impedance check as a user
//                                   does (selects the first amplifier in the
//                                   tree, then Impedance Check), waits until
//                                   the impedance view shows readings and
//                                   prints each electrode's name and reading
//                                   (from its tip) twice, 1.2 s apart; exit 0
//                                   when readings came and changed
//   window_probe.exe end-check      Impedance Check again: waits up to 10 s
//                                   for the impedance view to close
//   window_probe.exe exit           ends the client by its tray Exit and
//                                   waits up to 20 s for the window to go
#include <windows.h>

#include <commctrl.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr wchar_t title_end[] = L" - Orvo - [Hotkey: Ctrl+Alt+D]";
constexpr int status_bar_id = 0xE801;
constexpr WPARAM tray_exit = 0x802D;
constexpr WPARAM impedance_check = 0x8012;
constexpr int first_electrode = 8000, electrodes = 16;

void print(const std::wstring& line) {
  const std::wstring text = line + L"\n";
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

std::wstring text_of(HWND window) {
  wchar_t text[1024] = L"";
  const int n = ::GetWindowTextW(window, text, 1024);
  return std::wstring(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

bool ends_with(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

BOOL CALLBACK take_main_window(HWND window, LPARAM out) {
  if (!::IsWindowVisible(window) || !ends_with(text_of(window), title_end)) return TRUE;
  *reinterpret_cast<HWND*>(out) = window;
  return FALSE;
}

// The client's visible main window, found by its title.
HWND main_window() {
  HWND found = nullptr;
  ::EnumWindows(take_main_window, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Memory in the client's process, for the controls' messages that carry
// pointers.
class remote_buffer {
 public:
  remote_buffer(HWND window, std::size_t bytes) : m_bytes(bytes) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    m_process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
    if (m_process) m_memory = ::VirtualAllocEx(m_process, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
  }
  ~remote_buffer() {
    if (m_memory) ::VirtualFreeEx(m_process, m_memory, 0, MEM_RELEASE);
    if (m_process) ::CloseHandle(m_process);
  }
  remote_buffer(const remote_buffer&) = delete;
  remote_buffer& operator=(const remote_buffer&) = delete;
  bool ok() const noexcept { return m_memory != nullptr; }
  char* at(std::size_t offset) const noexcept { return static_cast<char*>(m_memory) + offset; }
  void write(std::size_t offset, const void* data, std::size_t bytes) const {
    SIZE_T done = 0;
    ::WriteProcessMemory(m_process, at(offset), data, bytes, &done);
  }
  std::wstring read_text(std::size_t offset, std::size_t chars) const {
    std::vector<wchar_t> text(chars + 1, L'\0');
    SIZE_T done = 0;
    ::ReadProcessMemory(m_process, at(offset), text.data(), chars * sizeof(wchar_t), &done);
    return text.data();
  }

 private:
  std::size_t m_bytes;
  HANDLE m_process = nullptr;
  void* m_memory = nullptr;
};

std::vector<std::wstring> status_panes(HWND main) {
  std::vector<std::wstring> panes;
  HWND bar = ::GetDlgItem(main, status_bar_id);
  if (!bar) return panes;
  const auto count = static_cast<int>(::SendMessageW(bar, SB_GETPARTS, 0, 0));
  remote_buffer buffer(main, 1024 * sizeof(wchar_t));
  if (!buffer.ok()) return panes;
  for (int i = 0; i < count; ++i) {
    if (LOWORD(::SendMessageW(bar, SB_GETTEXTLENGTHW, i, 0)) >= 1024) {
      panes.push_back(L"<long>");
      continue;
    }
    const wchar_t none = L'\0';  // a pane without text writes nothing
    buffer.write(0, &none, sizeof none);
    ::SendMessageW(bar, SB_GETTEXTW, i, reinterpret_cast<LPARAM>(buffer.at(0)));
    panes.push_back(buffer.read_text(0, 1023));
  }
  return panes;
}

// The system tree by its own class (the protocol manager holds a plain
// tree view too).
BOOL CALLBACK take_tree(HWND window, LPARAM out) {
  wchar_t kind[64] = L"";
  ::GetClassNameW(window, kind, 64);
  if (std::wcscmp(kind, L"ZEL-TreeViewEx") != 0) return TRUE;
  *reinterpret_cast<HWND*>(out) = window;
  return FALSE;
}

HWND find_tree(HWND main) {
  HWND found = nullptr;
  ::EnumChildWindows(main, take_tree, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The text of a tree item.
std::wstring item_text(HWND tree, HTREEITEM item, const remote_buffer& buffer) {
  TVITEMW request{};
  request.mask = TVIF_TEXT | TVIF_HANDLE;
  request.hItem = item;
  request.pszText = reinterpret_cast<LPWSTR>(buffer.at(sizeof request));
  request.cchTextMax = 512;
  buffer.write(0, &request, sizeof request);
  ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(buffer.at(0)));
  return buffer.read_text(sizeof request, 511);
}

HTREEITEM next_item(HWND tree, HTREEITEM item, WPARAM how) {
  return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

// Every item of the tree, depth first, indented by two blanks a level.
void tree_items(HWND tree, HTREEITEM item, int depth, const remote_buffer& buffer, std::vector<std::wstring>& out) {
  for (; item; item = next_item(tree, item, TVGN_NEXT)) {
    out.push_back(std::wstring(static_cast<std::size_t>(depth) * 2, L' ') + item_text(tree, item, buffer));
    tree_items(tree, next_item(tree, item, TVGN_CHILD), depth + 1, buffer, out);
  }
}

std::vector<std::wstring> tree_texts(HWND main) {
  std::vector<std::wstring> items;
  HWND tree = find_tree(main);
  if (!tree) return items;
  remote_buffer buffer(main, sizeof(TVITEMW) + 512 * sizeof(wchar_t));
  if (!buffer.ok()) return items;
  const HTREEITEM root = next_item(tree, nullptr, TVGN_ROOT);
  tree_items(tree, root, 0, buffer, items);
  return items;
}

int wait_and_print(DWORD seconds) {
  const DWORD start = ::GetTickCount();
  HWND main = nullptr;
  bool ready = false;
  for (;;) {
    if (!main || !::IsWindow(main)) main = main_window();
    if (main) {
      const std::vector<std::wstring> panes = status_panes(main);
      ready = !panes.empty() && panes[0] == L"Ready" && (!find_tree(main) || !tree_texts(main).empty());
    }
    if (ready || ::GetTickCount() - start > seconds * 1000) break;
    ::Sleep(200);
  }
  if (!main) {
    print(L"no main window");
    return 2;
  }
  print(L"title: " + text_of(main));
  const std::vector<std::wstring> panes = status_panes(main);
  for (std::size_t i = 0; i < panes.size(); ++i) print(L"pane " + std::to_wstring(i) + L": " + panes[i]);
  if (!find_tree(main)) print(L"tree: none");
  for (const std::wstring& item : tree_texts(main)) print(L"tree item: " + item);
  return ready ? 0 : 1;
}

// The first item whose text starts with `start`, depth first.
HTREEITEM find_item(HWND tree, HTREEITEM item, const std::wstring& start, const remote_buffer& buffer) {
  for (; item; item = next_item(tree, item, TVGN_NEXT)) {
    if (item_text(tree, item, buffer).compare(0, start.size(), start) == 0) return item;
    if (HTREEITEM found = find_item(tree, next_item(tree, item, TVGN_CHILD), start, buffer)) return found;
  }
  return nullptr;
}

BOOL CALLBACK take_electrode(HWND window, LPARAM out) {
  if (::GetDlgCtrlID(window) != first_electrode || !::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(out) = ::GetParent(window);
  return FALSE;
}

// The impedance view while it is shown: the parent of the first electrode.
HWND impedance_view(HWND main) {
  HWND found = nullptr;
  ::EnumChildWindows(main, take_electrode, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The tip of each electrode button of `view`, as its tooltip control in
// the client's process gives it: the name, then the reading and the
// thresholds on lines of their own.
std::vector<std::wstring> electrode_tips(HWND main, HWND view) {
  std::vector<std::wstring> tips;
  DWORD process = 0;
  ::GetWindowThreadProcessId(main, &process);
  constexpr std::size_t text_chars = 1024;  // the most a tip gives
  remote_buffer buffer(main, sizeof(TTTOOLINFOW) + (text_chars + 1) * sizeof(wchar_t));
  if (!buffer.ok()) return tips;
  for (HWND tip = ::FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip && tips.empty();
       tip = ::FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(tip, &owner);
    if (owner != process) continue;
    for (int i = 0; i < electrodes; ++i) {
      TTTOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      tool.hwnd = view;
      tool.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(view, first_electrode + i));
      tool.lpszText = reinterpret_cast<LPWSTR>(buffer.at(sizeof tool));
      const wchar_t none = L'\0';
      buffer.write(sizeof tool, &none, sizeof none);
      buffer.write(0, &tool, sizeof tool);
      ::SendMessageW(tip, TTM_GETTEXTW, text_chars, reinterpret_cast<LPARAM>(buffer.at(0)));
      std::wstring text = buffer.read_text(sizeof tool, text_chars);
      if (text.empty()) break;  // not this view's tooltip control
      tips.push_back(std::move(text));
    }
  }
  return tips;
}

// The name and the reading of a tip, on one line.
std::wstring reading_of(const std::wstring& tip) {
  const std::size_t name_end = tip.find(L"\r\n");
  if (name_end == std::wstring::npos) return tip;
  const std::size_t reading_end = tip.find(L"\r\n", name_end + 2);
  return tip.substr(0, name_end) + L": " + tip.substr(name_end + 2, reading_end - name_end - 2);
}

int start_check(DWORD seconds) {
  HWND main = main_window();
  HWND tree = main ? find_tree(main) : nullptr;
  if (!tree) {
    print(L"no main window with a system tree");
    return 2;
  }
  {
    remote_buffer buffer(main, sizeof(TVITEMW) + 512 * sizeof(wchar_t));
    const HTREEITEM root = next_item(tree, nullptr, TVGN_ROOT);
    HTREEITEM amplifier = buffer.ok() ? find_item(tree, root, L"Amplifier 1", buffer) : nullptr;
    if (!amplifier) {
      print(L"no amplifier in the system tree");
      return 1;
    }
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(amplifier));
    print(L"selected: " + item_text(tree, amplifier, buffer));
  }
  ::PostMessageW(main, WM_COMMAND, impedance_check, 0);
  const DWORD start = ::GetTickCount();
  HWND view = nullptr;
  std::vector<std::wstring> first;
  while (::GetTickCount() - start < seconds * 1000) {
    view = impedance_view(main);
    if (view) first = electrode_tips(main, view);
    if (!first.empty() && first[0].find(L"Impedance = ") != std::wstring::npos) break;
    ::Sleep(200);
  }
  if (first.empty()) {
    print(view ? L"the impedance view gives no readings" : L"no impedance view");
    return 1;
  }
  print(L"impedance view: open");
  for (const std::wstring& tip : first) print(L"reading: " + reading_of(tip));
  ::Sleep(1200);
  const std::vector<std::wstring> later = electrode_tips(main, view);
  for (const std::wstring& tip : later) print(L"reading: " + reading_of(tip));
  const bool changed = later.size() == first.size() && later != first;
  print(changed ? L"readings: changing" : L"readings: not changing");
  return changed ? 0 : 1;
}

int end_check() {
  HWND main = main_window();
  if (!main || !impedance_view(main)) {
    print(L"no impedance view");
    return 2;
  }
  ::PostMessageW(main, WM_COMMAND, impedance_check, 0);
  for (int i = 0; i < 50 && impedance_view(main); ++i) ::Sleep(200);
  const bool closed = !impedance_view(main);
  print(closed ? L"impedance view: closed" : L"impedance view: still open");
  return closed ? 0 : 1;
}

int end_client() {
  HWND main = main_window();
  if (!main) {
    print(L"no main window");
    return 2;
  }
  ::PostMessageW(main, WM_COMMAND, tray_exit, 0);
  for (int i = 0; i < 100 && ::IsWindow(main); ++i) ::Sleep(200);
  return ::IsWindow(main) ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // lines end in "\n" alone
  if (argc >= 3 && std::wcscmp(argv[1], L"wait") == 0) return wait_and_print(std::wcstoul(argv[2], nullptr, 10));
  if (argc >= 3 && std::wcscmp(argv[1], L"check") == 0) return start_check(std::wcstoul(argv[2], nullptr, 10));
  if (argc >= 2 && std::wcscmp(argv[1], L"end-check") == 0) return end_check();
  if (argc >= 2 && std::wcscmp(argv[1], L"exit") == 0) return end_client();
  print(L"usage: window_probe wait SECONDS | check SECONDS | end-check | exit");
  return 3;
}
