/*
 * Hosts a JScript engine on the calling thread to evaluate one expression, with the given
 * IDispatch visible to the script as the named item "external". initguid.h comes first so that the
 * interface IDs declared by activscp.h are defined in this unit. run_jscript builds a site on its
 * stack, creates the engine from its ProgID, attaches the site, registers the named item, starts
 * the engine and then parses the text as an expression. While the text is parsed, the engine calls
 * back into the site to get "external" and to report runtime errors. OnScriptError fills in the
 * site's result, and run_jscript adds the parse HRESULT and the value as text before returning a
 * copy of it.
 */
#include <initguid.h>

#include "script_runner.h"

#include <activscp.h>
#include <oleauto.h>

#include "com/ptr.h"

namespace Orvo::testing {

namespace {

// The only interface this site offers is IActiveScriptSite. Its count starts at 1 and Release
// never deletes the object, so the object must outlive every engine reference to it; run_jscript
// makes sure of this by closing the engine before it returns.
class site final : public IActiveScriptSite {
 public:
  explicit site(IDispatch* external) : m_external(external) {}
  // OnScriptError writes error and description here during parsing, and run_jscript then writes
  // parse and value.
  script_result result;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    // An unknown IID gets E_NOINTERFACE with *out cleared; a known one gets this object with one
    // reference added, as COM callers expect.
    if (iid == IID_IUnknown || iid == IID_IActiveScriptSite) {
      *out = static_cast<IActiveScriptSite*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override { return --m_refs; }  // lives on the stack

  STDMETHODIMP GetLCID(LCID* lcid) override {
    *lcid = 0x0409;
    return S_OK;
  }
  STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override {
    if (info) *info = nullptr;
    if (item) *item = nullptr;
    // "external" is the only name the engine is told about, through AddNamedItem in run_jscript.
    // When only type info is asked for, the call returns S_OK with both outputs null; the item
    // handed out carries its own AddRef because the engine releases it.
    if (wcscmp(name, L"external") != 0) return TYPE_E_ELEMENTNOTFOUND;
    if ((mask & SCRIPTINFO_IUNKNOWN) && item) {
      *item = m_external;
      m_external->AddRef();
    }
    return S_OK;
  }
  STDMETHODIMP GetDocVersionString(BSTR* version) override {
    *version = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
  STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
  // pfnDeferredFillIn runs first so that scode and the strings are complete before they are read.
  // An scode of 0 is stored as E_FAIL, so an error that is reported never leaves result.error at
  // S_OK. The three BSTRs come from GetExceptionInfo and are freed here.
  STDMETHODIMP OnScriptError(IActiveScriptError* error) override {
    EXCEPINFO info = {};
    if (SUCCEEDED(error->GetExceptionInfo(&info))) {
      if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
      result.error = info.scode ? info.scode : E_FAIL;
      if (info.bstrDescription) result.description = info.bstrDescription;
      ::SysFreeString(info.bstrSource);
      ::SysFreeString(info.bstrDescription);
      ::SysFreeString(info.bstrHelpFile);
    }
    return S_OK;
  }
  STDMETHODIMP OnEnterScript() override { return S_OK; }
  STDMETHODIMP OnLeaveScript() override { return S_OK; }

 private:
  IDispatch* m_external;
  ULONG m_refs = 1;
};

}  // namespace

// Lookup, creation and QueryInterface each store their HRESULT in parse and return early on
// failure, with value left empty. After that point, failures show only in parse and error.
script_result run_jscript(IDispatch* external, const std::wstring& expression) {
  site host(external);
  CLSID jscript = {};
  host.result.parse = ::CLSIDFromProgID(L"JScript", &jscript);
  if (FAILED(host.result.parse)) return host.result;
  orvo::com::ptr<IActiveScript> engine;
  host.result.parse = ::CoCreateInstance(jscript, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript, engine.put_void());
  if (FAILED(host.result.parse)) return host.result;
  orvo::com::ptr<IActiveScriptParse> parser;
  host.result.parse = engine->QueryInterface(IID_IActiveScriptParse, parser.put_void());
  if (FAILED(host.result.parse)) return host.result;
  // The site has to be attached before the named item is added. Moving to SCRIPTSTATE_STARTED
  // makes the parsed expression run at once.
  engine->SetScriptSite(&host);
  parser->InitNew();
  engine->AddNamedItem(L"external", SCRIPTITEM_ISVISIBLE);
  engine->SetScriptState(SCRIPTSTATE_STARTED);
  VARIANT value;
  ::VariantInit(&value);
  EXCEPINFO exception = {};
  // SCRIPTTEXT_ISEXPRESSION makes the engine write the expression's result into value. A runtime
  // error reaches OnScriptError before this call returns.
  host.result.parse = parser->ParseScriptText(expression.c_str(), nullptr, nullptr, nullptr, 0, 0,
                                              SCRIPTTEXT_ISEXPRESSION, &value, &exception);
  ::SysFreeString(exception.bstrSource);
  ::SysFreeString(exception.bstrDescription);
  ::SysFreeString(exception.bstrHelpFile);
  // VT_EMPTY becomes the text "undefined". Any other type is converted in place to BSTR, so the
  // number 3 becomes "3". If the conversion fails, value stays empty.
  if (V_VT(&value) == VT_EMPTY) {
    host.result.value = L"undefined";
  } else if (SUCCEEDED(::VariantChangeType(&value, &value, 0, VT_BSTR)) && V_BSTR(&value)) {
    host.result.value = V_BSTR(&value);
  }
  ::VariantClear(&value);
  // Close drops the engine's hold on host, which must happen while host is still alive on this
  // stack.
  engine->Close();
  return host.result;
}

}  // namespace Orvo::testing
