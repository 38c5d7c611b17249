// The system tree over a real two-amplifier state (amplifier IDs 0 and 1)
// with the stand-in server (object ID -1) as its root: items, images and
// expansion, the selection kept across rebuilds, renames, and the tree
// inside the real frame, where a change event rebuilds it and re-selects,
// the detail views are filled for the selection and an impedance check puts
// its view in the secondary view's place.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_pixels.h"
#include "comet/error.h"
#include "comet/variant.h"
#include "impedance_view.h"
#include "main_frame_views.h"
#include "main_frame_stand_in_test.h"
#include "orvo_tree_view.h"
#include "state_walk.h"
#include "test_states.h"
#include "win/window_impl.h"
#include "zel/paint_no_items.h"

using namespace frame_testing;

namespace {

constexpr long left_channel_4 = 0x03010002;  // channel 4 of the second amplifier

// The tree's parent: keeps the object ID of every TVN_SELCHANGED.
class tree_parent : public WTL::CWindowImpl<tree_parent> {
 public:
  // The window class is registered under this name for the test parent.
  static WTL::window_class class_traits() { return {L"Orvo.TreeTestParent"}; }
  BEGIN_MSG_MAP(tree_parent)
  NOTIFY_CODE_HANDLER(TVN_SELCHANGEDW, OnSelChanged)
  END_MSG_MAP()
  LRESULT OnSelChanged(int, LPNMHDR header, BOOL&) {
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
    // Records the new item's lParam, which is its object ID, or 0 when there is no new item; 0 is
    // also the ID of All Amplifiers, so the two cannot be told apart here.
    selections.push_back(change->itemNew.hItem ? static_cast<long>(change->itemNew.lParam) : 0);
    return 0;
  }
  std::vector<long> selections;
};

class SystemTree : public stand_in_frame_test<> {
 protected:
  void SetUp() override {
    stand_in_frame_test<>::SetUp();
    CLSID server_class{};
    // The server is created from its ProgID, so the test needs it registered; it becomes the
    // tree's root item with ID -1.
    ASSERT_EQ(CLSIDFromProgID(L"OrvoServer.OrvoAmplifier", &server_class), S_OK);
    ASSERT_EQ(CoCreateInstance(server_class, nullptr, CLSCTX_ALL, __uuidof(Orvo::IAmplifier), server.put_void()), S_OK);
    two = stable_state(state_string_of(2));
    ASSERT_TRUE(two);
    // On failure the last error code is streamed into the message.
    ASSERT_TRUE(parent.Create(nullptr, RECT{0, 0, 300, 600}, L"tree", WS_OVERLAPPEDWINDOW)) << GetLastError();
    ASSERT_TRUE(tree.Create(parent, RECT{0, 0, 300, 600}));
  }
  void TearDown() override {
    // The tree is destroyed before its parent, then the base fixture is torn down last.
    if (tree.m_hWnd) tree.DestroyWindow();
    if (parent.m_hWnd) parent.DestroyWindow();
    stand_in_frame_test<>::TearDown();
  }

  HTREEITEM item(long id) { return tree.find_item_by_id(tree.GetRootItem(), id); }
  // Reads at most 127 characters and the terminator; longer labels come back cut short.
  std::wstring text_of(HTREEITEM h) {
    wchar_t text[128] = L"";
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = h;
    data.pszText = text;
    data.cchTextMax = 128;
    TreeView_GetItem(tree, &data);
    return text;
  }
  bool expanded(HTREEITEM h) { return (TreeView_GetItemState(tree, h, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
  // Every item depth first as "level text image/selected image" lines.
  void list(HTREEITEM h, int level, std::vector<std::wstring>& lines) {
    for (; h; h = TreeView_GetNextSibling(tree, h)) {
      TVITEMW data{};
      data.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
      data.hItem = h;
      TreeView_GetItem(tree, &data);
      lines.push_back(std::to_wstring(level) + L" " + text_of(h) + L" " + std::to_wstring(data.iImage) + L"/" +
                      std::to_wstring(data.iSelectedImage));
      list(TreeView_GetChild(tree, h), level + 1, lines);
    }
  }

  comet::com_ptr<Orvo::IAmplifier> server;
  comet::com_ptr<IAmplifierState> two;
  tree_parent parent;
  COrvoTreeView tree;
  // Object ID to name, handed to every refresh; an ID found in it gives its item this label
  // instead of the default name.
  COrvoTreeView::rename_map renames;
};

}  // namespace

TEST_F(SystemTree, IsASystemTreeViewWithItsStylesAndImages) {
  wchar_t name[64] = L"";
  GetClassNameW(tree, name, 64);
  EXPECT_STREQ(name, L"ZEL-TreeViewEx");
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(tree, GWL_STYLE));
  const DWORD wanted = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
  EXPECT_EQ(style & wanted, wanted);
  EXPECT_TRUE(GetWindowLongPtrW(tree, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  const HIMAGELIST images = TreeView_GetImageList(tree, TVSIL_NORMAL);
  ASSERT_NE(images, nullptr);
  // Four images of 16 by 16 pixels, one for each level of the tree as the next test shows.
  EXPECT_EQ(ImageList_GetImageCount(images), 4);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(images, &cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  EXPECT_FALSE(tree.has_items());
}

TEST_F(SystemTree, AFirstBuildShowsTheWholeSystemExpandedWithAllAmplifiersSelected) {
  tree.refresh(server.get(), two.get(), renames);
  std::vector<std::wstring> lines;
  list(tree.GetRootItem(), 0, lines);
  // One root, one All Amplifiers item, two amplifiers and 8 channels for each amplifier: 20 lines,
  // with each level using the image of its own index.
  ASSERT_EQ(lines.size(), 1u + 1u + 2u + 16u);
  EXPECT_EQ(lines[0], L"0 Orvo System 0/0");
  EXPECT_EQ(lines[1], L"1 All Amplifiers 1/1");
  EXPECT_EQ(lines[2].rfind(L"2 Amplifier 1 ( SN: ", 0), 0u) << lines[2];
  // The serial number varies, so only the label's start and its last six characters, " ) 2/2", are
  // checked.
  EXPECT_EQ(lines[2].substr(lines[2].size() - 6), L" ) 2/2") << lines[2];
  EXPECT_EQ(lines[3], L"3 Channel 1 3/3");
  EXPECT_EQ(lines[10], L"3 Channel 8 3/3");
  EXPECT_EQ(lines[11].rfind(L"2 Amplifier 2 ( SN: ", 0), 0u) << lines[11];
  EXPECT_EQ(lines[19], L"3 Channel 8 3/3");
  // The root (-1), All Amplifiers (0) and the second amplifier are all expanded after a first
  // build.
  for (HTREEITEM h : {item(-1), item(0), TreeView_GetParent(tree, item(left_channel_4))}) EXPECT_TRUE(expanded(h));
  EXPECT_EQ(tree.selected_id(), 0);
  ASSERT_FALSE(parent.selections.empty());
  EXPECT_EQ(parent.selections.back(), 0);
  EXPECT_TRUE(tree.has_items());
}

TEST_F(SystemTree, ARebuildAfterAChangeKeepsTheExpansionAndTheSelection) {
  tree.refresh(server.get(), two.get(), renames);
  // The first amplifier is collapsed by hand, to see whether a rebuild keeps that state.
  const HTREEITEM first_amplifier = TreeView_GetChild(tree, item(0));
  TreeView_Expand(tree, first_amplifier, TVE_COLLAPSE);
  tree.select_by_id(left_channel_4);
  // A value of the selected channel changes, as an edit would change it.
  comet::com_ptr<IDispatch> channel = get_object_by_id(two.get(), left_channel_4);
  comet::com_ptr<ICollection> properties;
  ASSERT_EQ(channel->QueryInterface(IID_ICollection, properties.put_void()), S_OK);
  bool changed = false;
  for_each_property(properties.get(), [&](const comet::com_ptr<IProperty>& p) {
    VARIANT_BOOL read_only = VARIANT_TRUE;
    // Properties that fail get_IsReadOnly or are read-only are skipped, and once one value has
    // changed the rest are left as they are.
    if (changed || FAILED(p->get_IsReadOnly(&read_only)) || read_only) return;
    comet::variant_t now;
    p->get_Value(now.out());
    const std::wstring current = value_text(now.get());
    for_each_property_value(p.get(), [&](const std::wstring& text) {
      if (changed || text == current) return;
      const comet::variant_t next{comet::bstr_t(text)};
      // The first legal value that differs from the current one is written, so the state really
      // changes before the rebuild.
      changed = SUCCEEDED(p->put_Value(next.get()));
    });
  });
  ASSERT_TRUE(changed);
  parent.selections.clear();

  tree.refresh(server.get(), two.get(), renames);
  // The collapsed amplifier stays collapsed, while the selected channel's amplifier and All
  // Amplifiers stay expanded.
  EXPECT_FALSE(expanded(TreeView_GetChild(tree, item(0))));
  EXPECT_TRUE(expanded(TreeView_GetParent(tree, item(left_channel_4))));
  EXPECT_TRUE(expanded(item(0)));
  EXPECT_EQ(tree.selected_id(), left_channel_4);
  ASSERT_FALSE(parent.selections.empty());
  // The restored selection sends TVN_SELCHANGED again with the channel's ID.
  EXPECT_EQ(parent.selections.back(), left_channel_4);
}

TEST_F(SystemTree, PaintsTheEmptyTextOnlyWhileItHoldsNoItem) {
  // Asks the tree to paint its client area into the given DC, as it would on screen.
  auto printed = [&](HDC dc) { ::SendMessageW(tree, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT); };
  const auto empty_text =
      pixels(tree, [&](HDC dc) { zel::detail::draw_no_items(tree, dc, zel::detail::no_items_area(tree)); });
  // While empty, the tree paints exactly what draw_no_items paints; once it has items, the picture
  // differs.
  EXPECT_EQ(pixels(tree, printed), empty_text);
  tree.refresh(server.get(), two.get(), renames);
  EXPECT_NE(pixels(tree, printed), empty_text);
}

TEST_F(SystemTree, RenamedObjectsKeepTheirNamesAcrossRebuilds) {
  renames[left_channel_4] = u"Left eye";
  tree.refresh(server.get(), two.get(), renames);
  EXPECT_EQ(text_of(item(left_channel_4)), L"Left eye");
  tree.refresh(server.get(), two.get(), renames);
  EXPECT_EQ(text_of(item(left_channel_4)), L"Left eye");
  // Only the renamed ID takes the new label; a neighbouring channel keeps its default name.
  EXPECT_EQ(text_of(item(0x02010002)), L"Channel 3");
  renames.clear();
  tree.refresh(server.get(), two.get(), renames);
  // With the map cleared, the next rebuild goes back to the default name.
  EXPECT_EQ(text_of(item(left_channel_4)), L"Channel 4");
}

TEST_F(SystemTree, SelectingAnIdNotInTheTreeChangesNothing) {
  tree.refresh(server.get(), two.get(), renames);
  tree.select_by_id(left_channel_4);
  const std::size_t seen = parent.selections.size();
  // An ID carried by no item leaves the selection alone and sends no TVN_SELCHANGED.
  tree.select_by_id(0x7F);
  EXPECT_EQ(tree.selected_id(), left_channel_4);
  EXPECT_EQ(parent.selections.size(), seen);
  EXPECT_EQ(item(0x7F), nullptr);
}

TEST_F(SystemTree, WithoutAStateOnlyTheServerIsShown) {
  // With a null state only the server's item is built, and nothing is selected.
  tree.refresh(server.get(), nullptr, renames);
  EXPECT_EQ(TreeView_GetCount(tree), 1u);
  EXPECT_EQ(tree.item_id(tree.GetRootItem()), -1);
  EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
  tree.clear();
  EXPECT_FALSE(tree.has_items());
}

TEST_F(SystemTree, AnObjectGivenAsNullIsRefused) {
  try {
    // A null object raises E_POINTER before anything is inserted.
    tree.insert_object(nullptr, TVI_ROOT, 0, renames);
    ADD_FAILURE() << "no error";
  } catch (const comet::com_error& e) {
    EXPECT_EQ(e.hr(), E_POINTER);
  }
  EXPECT_FALSE(tree.has_items());
}

TEST_F(SystemTree, AChannelWhoseAmplifierLeavesAndReturnsDoesNotTakeTheSelectionChosenMeanwhile) {
  tree.refresh(server.get(), two.get(), renames);
  tree.select_by_id(left_channel_4);
  comet::com_ptr<IAmplifierState> one = stable_state(state_string_of(1));
  // With only one amplifier the selected channel is gone, and the selection falls back to All
  // Amplifiers (0).
  tree.refresh(server.get(), one.get(), renames);
  EXPECT_EQ(tree.selected_id(), 0);
  const HTREEITEM first_amplifier = TreeView_GetChild(tree, item(0));
  const long chosen = tree.item_id(first_amplifier);
  TreeView_SelectItem(tree, first_amplifier);
  // When the second amplifier returns, the item chosen in between keeps the selection instead of
  // channel 4 taking it back.
  tree.refresh(server.get(), two.get(), renames);
  EXPECT_EQ(tree.selected_id(), chosen);
}

namespace {

class MainFrameTree : public stand_in_frame_test<> {
 protected:
  void start() {
    const comet::bstr_t text(state_string_of(2));
    ASSERT_EQ(control->put_State(text.in()), S_OK);
    f = std::make_unique<frame_fixture>();
    // Messages are pumped until the frame shows, and only then is the tree window taken from its
    // views.
    ASSERT_TRUE(pump_until([&] { return frame().IsWindowVisible() != FALSE; }));
    tree = frame().own_views().tree();
    ASSERT_NE(tree, nullptr);
  }
  CMainFrame& frame() { return f->frame; }
  HTREEITEM item(HTREEITEM h, long id) {
    for (; h; h = TreeView_GetNextSibling(tree, h)) {
      TVITEMW data{};
      data.mask = TVIF_PARAM;
      data.hItem = h;
      TreeView_GetItem(tree, &data);
      // Matches an item on its lParam, the object ID, and searches each child level depth first.
      if (data.lParam == id) return h;
      if (HTREEITEM found = item(TreeView_GetChild(tree, h), id)) return found;
    }
    return nullptr;
  }
  HTREEITEM item(long id) { return item(TreeView_GetRoot(tree), id); }
  // The object IDs the frame asked the server about as the selection changed.
  std::wstring last_impedance_query() {
    BSTR text = nullptr;
    control->get_CallLog(&text);
    // A null BSTR from get_CallLog gives an empty log.
    const std::wstring log(text ? text : L"", SysStringLen(text));
    SysFreeString(text);
    const std::size_t at = log.rfind(L"CanCheckImpedance(");
    // Takes the last CanCheckImpedance entry up to its line break; when that entry ends the log
    // without one, find gives npos and substr takes the rest.
    return at == std::wstring::npos ? L"" : log.substr(at, log.find(L'\n', at) - at);
  }

  HWND tree = nullptr;
};

}  // namespace

TEST_F(MainFrameTree, AChangeEventRebuildsTheTreeAndSelectsTheItemAgain) {
  start();
  log_events(frame());  // the OnChange record tells when the event was handled
  EXPECT_EQ(TreeView_GetCount(tree), 20u);
  // The first build selects All Amplifiers, so the frame asks about ID 0.
  EXPECT_EQ(last_impedance_query(), L"CanCheckImpedance(0)");
  ASSERT_NE(item(left_channel_4), nullptr);
  TreeView_SelectItem(tree, item(left_channel_4));
  EXPECT_EQ(last_impedance_query(), L"CanCheckImpedance(" + std::to_wstring(left_channel_4) + L")");
  ASSERT_EQ(control->FireChange(VT_DISPATCH), S_OK);
  // Pumps until the frame's newest log record is OnChange, meaning the change event has been
  // handled.
  pump_until([&] { return frame_log_record(frame().log_records().back()).text == L"OnChange"; });
  EXPECT_EQ(TreeView_GetCount(tree), 20u);
  // After the rebuild the same channel is selected again, and the frame asks about it once more.
  EXPECT_EQ(TreeView_GetSelection(tree), item(left_channel_4));
  EXPECT_EQ(last_impedance_query(), L"CanCheckImpedance(" + std::to_wstring(left_channel_4) + L")");
}

TEST_F(MainFrameTree, EnterEndsALabelEditThroughTheFramesFilterAndTheNameStays) {
  start();
  const HWND edit = TreeView_EditLabel(tree, item(left_channel_4));
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, L"Left eye");
  MSG enter{edit, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  // The frame's PreTranslateMessage takes the Enter key and ends the edit, so the edit control is
  // gone by the next line.
  EXPECT_TRUE(frame().PreTranslateMessage(&enter));
  EXPECT_EQ(TreeView_GetEditControl(tree), nullptr);
  // The new name goes into the protocol's rename map under the channel's ID.
  EXPECT_EQ(frame().client().protocol().m_rename_map.at(static_cast<std::int32_t>(left_channel_4)), u"Left eye");
  // The predicate never holds, so this pumps for the full 200 and lets the rebuild posted by the
  // edit run.
  pump_until([] { return false; }, 200);  // the rebuild the edit posted
  wchar_t text[64] = L"";
  TVITEMW data{};
  data.mask = TVIF_TEXT;
  data.hItem = item(left_channel_4);
  data.pszText = text;
  data.cchTextMax = 64;
  TreeView_GetItem(tree, &data);
  // The label read after the rebuild shows the name still applied.
  EXPECT_STREQ(text, L"Left eye");
}

namespace {

int rows(HWND list) { return ListView_GetItemCount(list); }

// Sixteen readings as the server sends them: VT_I4 elements 10, 20, ...
// plus `offset`.
VARIANT readings(long offset) {
  VARIANT values;
  VariantInit(&values);
  values.vt = VT_ARRAY | VT_VARIANT;
  values.parray = SafeArrayCreateVector(VT_VARIANT, 0, 16);
  for (LONG i = 0; i < 16; ++i) {
    VARIANT element;
    VariantInit(&element);
    element.vt = VT_I4;
    element.lVal = 10 * (i + 1) + offset;
    SafeArrayPutElement(values.parray, &i, &element);
  }
  return values;
}

}  // namespace

TEST_F(MainFrameTree, AChangeEventRefillsTheDetailViewsForTheItemSelectedAgain) {
  start();
  log_events(frame());
  CFrameViews& views = frame().own_views();
  EXPECT_EQ(views.tree().selected_id(), 0);
  // With All Amplifiers selected, the primary view lists all 16 channels of both amplifiers and
  // the secondary lists both amplifiers.
  EXPECT_EQ(rows(views.primary()), 16) << "All Amplifiers: every channel";
  EXPECT_EQ(rows(views.secondary()), 2) << "All Amplifiers: every amplifier";
  const comet::bstr_t one(state_string_of(1));
  ASSERT_EQ(control->put_State(one.in()), S_OK);
  ASSERT_EQ(control->FireChange(VT_DISPATCH), S_OK);
  pump_until([&] { return frame_log_record(frame().log_records().back()).text == L"OnChange"; });
  // One amplifier leaves 1 + 1 + 1 + 8 = 11 items, and the views drop to 8 channel rows and 1
  // amplifier row.
  EXPECT_EQ(TreeView_GetCount(tree), 11u);
  EXPECT_EQ(views.tree().selected_id(), 0);
  EXPECT_EQ(rows(views.primary()), 8);
  EXPECT_EQ(rows(views.secondary()), 1);
}

// Both views are refilled in place from one amplifier to the next, so a
// view scrolled away from its current cell would stay so.
TEST_F(MainFrameTree, SelectingAnItemScrollsBothDetailViewsToTheirCurrentCell) {
  start();
  CFrameViews& views = frame().own_views();
  // second is the second amplifier's item, the parent of channel 4; its previous sibling is the
  // first amplifier.
  const HTREEITEM second = TreeView_GetParent(tree, item(left_channel_4));
  TreeView_SelectItem(tree, TreeView_GetPrevSibling(tree, second));
  const HWND lists[] = {views.primary(), views.secondary()};
  for (HWND list : lists) {
    ListView_Scroll(list, 2000, 0);
    // Both views must really be scrolled for the check after the switch to mean anything.
    ASSERT_GT(GetScrollPos(list, SB_HORZ), 0);
  }
  TreeView_SelectItem(tree, second);
  // After selecting the second amplifier both views are back at horizontal position 0.
  for (HWND list : lists) EXPECT_EQ(GetScrollPos(list, SB_HORZ), 0) << (list == lists[0] ? "primary" : "secondary");
}

TEST_F(MainFrameTree, AnImpedanceCheckShowsItsViewInTheSecondaryViewsPlaceUntilItEnds) {
  start();
  log_events(frame());
  CFrameViews& views = frame().own_views();
  const long second_amplifier = views.tree().item_id(TreeView_GetParent(tree, item(left_channel_4)));
  EXPECT_TRUE(views.secondary().IsWindowVisible());

  VARIANT values = readings(0);
  // An impedance event for the second amplifier puts the impedance view in its pane and hides the
  // secondary view.
  ASSERT_EQ(control->FireImpedance(second_amplifier, values), S_OK);
  VariantClear(&values);
  ASSERT_NE(views.impedance(), nullptr);
  const HWND window = views.impedance()->m_hWnd;
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_FALSE(views.secondary().IsWindowVisible());
  ASSERT_NE(views.impedance_pane(), nullptr);
  EXPECT_EQ(GetParent(window), views.impedance_pane()->m_hWnd);
  // The second amplifier's first electrode is named "Ch9 P", and electrode 15 shows the last of
  // the readings, 160.
  EXPECT_EQ(views.impedance()->electrode(0).name(), L"Ch9 P");
  EXPECT_EQ(views.impedance()->electrode(15).face().reading, 160);

  // A second check event reaches the same window.
  values = readings(1);
  ASSERT_EQ(control->FireImpedance(second_amplifier, values), S_OK);
  VariantClear(&values);
  ASSERT_NE(views.impedance(), nullptr);
  EXPECT_EQ(views.impedance()->m_hWnd, window);
  // The second event reuses the same window and shows the new readings, 161 for electrode 15.
  EXPECT_EQ(views.impedance()->electrode(15).face().reading, 161);

  // A click switches the electrode in the held state only; the change the
  // server sends back shows it on the button.
  const bool in_use = views.impedance()->electrode(0).face().in_use;
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(8000, BN_CLICKED), 0);
  // The click leaves in_use unchanged at once; it flips only once the server's change event has
  // been handled.
  EXPECT_EQ(views.impedance()->electrode(0).face().in_use, in_use);
  ASSERT_TRUE(pump_until([&] { return frame_log_record(frame().log_records().back()).text == L"OnChange"; }));
  EXPECT_EQ(views.impedance()->electrode(0).face().in_use, !in_use);

  ASSERT_EQ(control->FireImpedanceEnd(), S_OK);
  EXPECT_EQ(views.impedance(), nullptr);
  // The end event destroys the impedance window and shows the secondary view again.
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(views.secondary().IsWindowVisible());
}

TEST_F(MainFrameTree, ThePrimaryViewsLayoutIsAProtocolsChannelColumnsAndTheSecondarysItsAmplifierColumns) {
  start();
  // Waits until the primary view has all 16 channel rows before the layouts are stored.
  pump_until([&] { return rows(frame().own_views().primary()) == 16; });
  CFrameViews& views = frame().own_views();
  Orvo::protocol saved;
  views.store_column_layouts(saved);
  EXPECT_FALSE(saved.m_channel_columns.m_column_atributes.empty());
  // The primary view's columns are stored as the protocol's channel columns, and the secondary's
  // as its amplifier columns.
  EXPECT_EQ(saved.m_channel_columns, views.primary().column_attributes());
  EXPECT_EQ(saved.m_amp_columns, views.secondary().column_attributes());

  // The first column of the primary view, made 123 pixels wide.
  wchar_t name[64] = L"";
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT;
  column.pszText = name;
  column.cchTextMax = 64;
  ASSERT_TRUE(ListView_GetColumn(views.primary(), 0, &column));
  const std::wstring first(name);
  // The column name is turned into the u16string key one UTF-16 unit at a time.
  saved.m_channel_columns.m_column_atributes[std::u16string(first.begin(), first.end())].m_width = 123;
  views.apply_column_layouts(saved);
  EXPECT_EQ(ListView_GetColumnWidth(views.primary(), 0), 123);
  // Applying the layouts sets the primary's first column to 123 pixels and leaves the secondary's
  // columns as stored.
  EXPECT_EQ(views.secondary().column_attributes(), saved.m_amp_columns);
}
