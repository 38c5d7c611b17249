/*
 * Gives every node its tree walks, lookups and item enumeration. Init makes each node share its
 * holder's lock pointer, so a whole tree uses one critical section. The destructor takes that lock
 * before letting the children go. GetObjectByID and GetOwnerByID search depth first, and Update
 * and Apply pass calls down unchanged. NewItemEnumerator builds the item list lazily under a
 * separate SRW lock, and ForgetItemSnapshot clears that list whenever the children change.
 */
#include "TCOMInterfacedObject.h"

namespace orvo::impl {

void TCOMInterfacedObject::Init(TCOMInterfacedObject* parent, ObjectID id, std::wstring name) {
  // A root gets a fresh critical section and each descendant copies its holder's pointer, so the
  // lock lives as long as any node of the tree.
  m_lock = parent ? parent->m_lock : std::make_shared<com::critical_section>();
  m_parent = parent;
  m_id = id;
  m_name = std::move(name);
}

TCOMInterfacedObject::~TCOMInterfacedObject() {
  // The children this lets go may be held, and called, on other threads.
  if (!m_lock) return;
  com::scoped_lock hold(*m_lock);
  ReleaseChildren();
}

void* TCOMInterfacedObject::find_interface(REFIID iid) noexcept {
  if (iid == __uuidof(_IGetObject)) return static_cast<_IGetObject*>(this);
  if (iid == __uuidof(_IUpdateAmpMemory)) return static_cast<_IUpdateAmpMemory*>(this);
  if (iid == __uuidof(_IGroupLink)) return static_cast<_IGroupLink*>(this);
  return nullptr;
}

TCOMInterfacedObject* TCOMInterfacedObject::Root() noexcept {
  TCOMInterfacedObject* node = this;
  while (node->m_parent) node = node->m_parent;
  return node;
}

TCOMInterfacedObject* TCOMInterfacedObject::GetObjectByID(ObjectID id) {
  // Depth first, the node itself before its children in their order; the first match wins.
  if (id == m_id) return this;
  for (const TChild& child : m_children)
    if (TCOMInterfacedObject* found = child.Node->GetObjectByID(id)) return found;
  return nullptr;
}

// Direct children are all checked before any of them is searched, so a child's ID found here makes
// this node the owner.
TCOMInterfacedObject* TCOMInterfacedObject::GetOwnerByID(ObjectID id) {
  for (const TChild& child : m_children)
    if (child.Node->ID() == id) return this;
  for (const TChild& child : m_children)
    if (TCOMInterfacedObject* owner = child.Node->GetOwnerByID(id)) return owner;
  return nullptr;
}

void TCOMInterfacedObject::Update(TAmplifierMemory* memory, TestBoxRec* test_box) {
  for (const TChild& child : m_children) child.Node->Update(memory, test_box);
}

void TCOMInterfacedObject::Apply(TCOMInterfacedObject* changed) {
  for (const TChild& child : m_children) child.Node->Apply(changed);
}

void TCOMInterfacedObject::ReleaseChildren() noexcept {
  // A child a client still holds lives on without a holder.
  for (const TChild& child : m_children) child.Node->Orphan();
  m_children.clear();
  // The cached item list holds the released children's dispatch pointers, so it is dropped with
  // them.
  ForgetItemSnapshot();
}

HRESULT TCOMInterfacedObject::NewItemEnumerator(com::ptr<IEnumVARIANT>& out) {
  AcquireSRWLockExclusive(&m_items_lock);
  HRESULT hr = S_OK;
  try {
    // Built once per change of the children; AddChild and ReleaseChildren clear it.
    if (!m_items) {
      auto items = std::make_shared<TIEnumVARIANT::snapshot>();
      for (const TChild& child : m_children) {
        if (!child.IsItem) continue;
        VARIANT item;
        item.vt = VT_DISPATCH;
        item.pdispVal = child.Dispatch.get();
        items->items.push_back(item);
        // The reference is added only after push_back succeeded, so a failed push leaves no
        // reference without an owner.
        item.pdispVal->AddRef();
      }
      m_items = std::move(items);
    }
    // Runs under the exclusive lock, so two threads never take the same spare enumerator.
    hr = TIEnumVARIANT::reuse_or_make(m_items, m_spare_enumerator, out);
  } catch (...) {
    // The SRW lock is not scoped, so it is released by hand on both paths.
    ReleaseSRWLockExclusive(&m_items_lock);
    throw;
  }
  ReleaseSRWLockExclusive(&m_items_lock);
  return hr;
}

void TCOMInterfacedObject::ForgetItemSnapshot() noexcept {
  // The old list and enumerator move into locals and are released after the SRW lock is let go;
  // that lock cannot be taken again by the thread that holds it.
  std::shared_ptr<const TIEnumVARIANT::snapshot> dropped;
  com::ptr<IEnumVARIANT> spare;
  AcquireSRWLockExclusive(&m_items_lock);
  dropped.swap(m_items);
  spare.swap(m_spare_enumerator);
  ReleaseSRWLockExclusive(&m_items_lock);
}

}  // namespace orvo::impl
