// TIIDentifier: the automation half shared by every node: the COM object
// over the node's dual interface (IDispatch from the embedded type library,
// ISupportErrorInfo), IIdentifier's ID, Name and Parent, and Call(), which
// runs a method's body under the tree's lock and turns any exception into
// the method's HRESULT with error information for the method's interface,
// so that nothing is thrown across the boundary.
#pragma once

#include "ECOMException.h"
#include "TCOMInterfacedObject.h"
#include "AutomationValues.h"
#include "OrvoImpl_h.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace orvo::impl {

template <class Derived, class Dispatch, class... Extra>
class TIIDentifier : public com::object<Derived, Dispatch, TCOMInterfacedObject, Extra...> {
 public:
  using dual_type = typename Dispatch::dual_type;

  STDMETHODIMP get_ID(LONG* value) override {
    if (!value) return E_POINTER;
    *value = this->ID();
    return S_OK;
  }
  STDMETHODIMP get_Name(BSTR* value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    return Call<IIdentifier>([&] {
      *value = comet::bstr_t(this->Name()).detach();
      return S_OK;
    });
  }
  // The holder of the node. A node without one fails.
  STDMETHODIMP get_Parent(IDispatch** value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    return Call<IIdentifier>([&] {
      TCOMInterfacedObject* parent = this->Parent();
      if (!parent) RaiseError(L"Internal object not assiged.", L"Get_Parent");
      IDispatch* dispatch = parent->NodeDispatch();
      if (!dispatch) RaiseError(L"Object has no parent", L"Get_Object");
      dispatch->AddRef();
      *value = dispatch;
      return S_OK;
    });
  }

  IDispatch* NodeDispatch() noexcept override { return static_cast<dual_type*>(this); }

 protected:
  TIIDentifier(TCOMInterfacedObject* parent, ObjectID id, std::wstring name) {
    this->Init(parent, id, std::move(name));
  }

  // The body of a method of interface I (the node's dual interface unless
  // named), under the tree's lock.
  template <class I = dual_type, class F>
  HRESULT Call(F&& body) noexcept {
    return CallUnlocked<I>([&] {
      com::scoped_lock hold(this->TreeLock());
      return body();
    });
  }
  // The same without the lock, for a method that calls out of the library
  // (streams, other states, objects in Variants) and takes the lock itself
  // around its own steps only.
  template <class I = dual_type, class F>
  HRESULT CallUnlocked(F&& body) noexcept {
    try {
      return body();
    } catch (...) {
      return ReportException(__uuidof(I));
    }
  }
};

}  // namespace orvo::impl
