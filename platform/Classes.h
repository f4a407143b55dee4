// Classes: persistent objects and components (owner, name, tag, free notification).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Events.h"
#include "SysUtils.h"
#include "System.h"

namespace rtl {

class TPersistent : public TObject {
    FH_CLASSINFO(TPersistent, TObject)
};

enum class TOperation { opInsert, opRemove };

enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
};

// A component is owned by its owner and freed with it. Other components may ask
// to be told when it goes (FreeNotification); every component is told when one of
// its owner's components is inserted or removed. Components are not reference
// counted: their QueryInterface answers the interfaces a class adds, and the
// counting operations do nothing.
class TComponent : public TPersistent, public virtual IInterface {
    FH_CLASSINFO(TComponent, TPersistent)
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    // Raises EComponentError for a name that is not an identifier or that another
    // component of the same owner already has (letter case ignored).
    virtual void SetName(const std::string& name);
    intptr_t Tag() const { return tag_; }
    void SetTag(intptr_t tag) { tag_ = tag; }
    unsigned ComponentState() const { return state_; }
    bool Destroying() const { return (state_ & csDestroying) != 0; }
    void SetDesigning(bool designing);

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;  // EListError outside the list
    int ComponentIndex() const;               // position in the owner's list, -1 without owner
    // The owned component with that name (letter case ignored), or nullptr.
    TComponent* FindComponent(const std::string& name) const;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    void DestroyComponents();

    // `component` is told (Notification with opRemove) when this component is destroyed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // Called after the component's properties were read from a form design.
    virtual void Loaded();
    void BeginLoading() { state_ |= csLoading; }
    void EndLoading();

    HRESULT QueryInterface(const TGUID& iid, void** obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }

protected:
    virtual void Notification(TComponent* component, TOperation operation);
    virtual bool GetInterface(const TGUID& iid, void** obj);
    // Marks the component as being destroyed and tells those that asked. Derived
    // destructors that must act before their parts go may call it early; it runs once.
    void BeginDestruction();

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);

    TComponent* owner_ = nullptr;
    std::string name_;
    intptr_t tag_ = 0;
    unsigned state_ = 0;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
};

// True for an Object Pascal identifier: a letter or "_" followed by letters, digits, "_".
bool IsValidIdent(const std::string& s);

}  // namespace rtl
