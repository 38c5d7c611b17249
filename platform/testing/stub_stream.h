// An IStream for tests whose every method fails with E_NOTIMPL: a test's
// stream derives from it and overrides only the methods it plays (a stream
// whose writes fail, one whose reads claim too much).
//
//   class claiming_stream : public orvo::testing::stub_stream<claiming_stream> {
//     STDMETHODIMP Read(void*, ULONG, ULONG* read) override;
//   };
#pragma once

#include <objbase.h>

#include "com/object.h"

namespace orvo::testing {

template <class Derived>
class stub_stream : public orvo::com::object<Derived, IStream> {
 public:
  STDMETHODIMP Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Revert() override { return E_NOTIMPL; }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }
};

}  // namespace orvo::testing
