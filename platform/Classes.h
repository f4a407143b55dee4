// Classes: persistent objects and components (owner, name, tag, free notification),
// string lists, the interface list and streams.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Events.h"
#include "Resources.h"
#include "SysUtils.h"
#include "System.h"

namespace rtl {

class TPropertyBag;

class TPersistent : public TObject {
    FH_CLASSINFO(TPersistent, TObject)
public:
    TPersistent();
    ~TPersistent() override;
    // The values of the published properties the object keeps as plain data (TypInfo.h:
    // value properties, and every property of a class known only from data), made on
    // first use.
    TPropertyBag& PropertyBag();

protected:
    TPropertyBag* ExistingPropertyBag() const { return bag_.get(); }

private:
    std::unique_ptr<TPropertyBag> bag_;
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
    FH_PUBLISHED(TComponent, TPersistent)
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

// ---- streams ------------------------------------------------------------------------------

enum TSeekOrigin { soFromBeginning, soFromCurrent, soFromEnd };

// A sequence of bytes with a position. Read and Write move as far as they can and say
// how far; ReadBuffer and WriteBuffer insist on the whole count.
class TStream : public TObject {
    FH_CLASSINFO(TStream, TObject)
public:
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // The new position.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(int64_t position) { Seek(position, soFromBeginning); }
    virtual int64_t Size();
    // Raises EStreamError for a stream whose size cannot be set.
    virtual void SetSize(int64_t size);

    void ReadBuffer(void* buffer, int64_t count);         // EReadError "Stream read error"
    void WriteBuffer(const void* buffer, int64_t count);  // EWriteError "Stream write error"
    // Copies `count` bytes from the source's position; a count of 0 copies the whole
    // source from its start. Returns the count copied.
    int64_t CopyFrom(TStream& source, int64_t count);
};

// A stream over bytes in memory. Positions outside the bytes read and write nothing.
class TCustomMemoryStream : public TStream {
    FH_CLASSINFO(TCustomMemoryStream, TStream)
public:
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return size_; }
    const unsigned char* Memory() const { return data_; }
    // Writes all the bytes, whatever the position.
    void SaveToStream(TStream& stream) const;
    void SaveToFile(const std::string& fileName) const;  // WriteFileAtomic

protected:
    void SetPointer(const unsigned char* data, int64_t size) {
        data_ = data;
        size_ = size;
    }
    int64_t position_ = 0;

private:
    const unsigned char* data_ = nullptr;
    int64_t size_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
    FH_CLASSINFO(TMemoryStream, TCustomMemoryStream)
public:
    TMemoryStream() { SetPointer(nullptr, 0); }
    int64_t Write(const void* buffer, int64_t count) override;
    void SetSize(int64_t size) override;  // new bytes are zero
    void Clear();
    // Replaces the content by the whole of the stream (read from its start).
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);

protected:
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// A memory stream whose bytes are also a string.
class TStringStream : public TMemoryStream {
    FH_CLASSINFO(TStringStream, TMemoryStream)
public:
    explicit TStringStream(std::string_view data = {});
    const std::string& DataString() const { return Bytes(); }
    // Up to `count` bytes from the position.
    std::string ReadString(int64_t count);
    void WriteString(std::string_view s) { WriteBuffer(s.data(), static_cast<int64_t>(s.size())); }
};

// File open modes. The share modes are accepted and have no effect here.
enum : uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFFFF,  // create or empty the file, open for reading and writing
};

// A stream over an open file. A file that cannot be opened raises EFOpenError
// "Cannot open file <name>", one that cannot be created EFCreateError
// "Cannot create file <name>".
class TFileStream : public TStream {
    FH_CLASSINFO(TFileStream, TStream)
public:
    TFileStream(const std::string& fileName, uint16_t mode);
    ~TFileStream() override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;
    const std::string& FileName() const { return fileName_; }
    int Handle() const { return handle_; }

private:
    std::string fileName_;
    int handle_ = -1;
};

// A resource of a module, read in place. Raises EResNotFound "Resource <name> not found"
// when the module has no resource of that name and type (letter case ignored); writing
// raises EStreamError.
class TResourceStream : public TCustomMemoryStream {
    FH_CLASSINFO(TResourceStream, TCustomMemoryStream)
public:
    TResourceStream(HMODULE module, const std::string& name, std::string_view type);
    int64_t Write(const void* buffer, int64_t count) override;
};

// ---- string lists --------------------------------------------------------------------------

// A list of strings, each with an associated object (not owned). Lines of the form
// "name=value" are also read as named values; names are matched without regard to
// letter case. Descendants provide the storage.
class TStrings : public TPersistent {
    FH_PUBLISHED(TStrings, TPersistent)
public:
    virtual int Count() const = 0;
    virtual std::string Strings(int index) const = 0;
    virtual void Put(int index, const std::string& s);
    virtual TObject* Objects(int index) const;  // nullptr unless the descendant keeps them
    virtual void PutObject(int index, TObject* object);
    virtual void InsertObject(int index, const std::string& s, TObject* object) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    int Add(const std::string& s) { return AddObject(s, nullptr); }
    virtual int AddObject(const std::string& s, TObject* object);  // the new line's index
    void Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }
    virtual void Exchange(int index1, int index2);
    virtual void Move(int curIndex, int newIndex);
    void Assign(const TStrings& source);      // the same lines and objects as the source
    void AddStrings(const TStrings& source);  // appends them

    virtual int IndexOf(const std::string& s) const;  // letter case ignored, -1 if absent
    int IndexOfObject(const TObject* object) const;
    // Lines without "=" have no name; the name is the text before the first "=".
    int IndexOfName(const std::string& name) const;
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;  // the text after the first "=", or ""
    std::string Values(const std::string& name) const;
    // Replaces the value of the line with that name or adds a line; an empty value
    // deletes the line.
    void SetValue(const std::string& name, const std::string& value);

    // Every line followed by CR LF. Setting it splits at CR LF, LF or a lone CR; a final
    // line break does not make an empty last line.
    std::string Text() const;
    virtual void SetText(const std::string& text);
    // The lines separated by ",", each in double quotes (embedded ones doubled) when it
    // holds a blank, a quote or a comma. Setting it also splits at blanks outside quotes.
    std::string CommaText() const;
    void SetCommaText(const std::string& text);

    // Change notifications are held back until the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    void LoadFromStream(TStream& stream);      // the rest of the stream, as Text
    void SaveToStream(TStream& stream) const;  // Text
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;  // WriteFileAtomic

protected:
    int UpdateCount() const { return updateCount_; }
    virtual void SetUpdateState(bool updating) {}

private:
    int updateCount_ = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
// Negative, zero or positive as the line at index1 sorts before, with, or after index2.
using TStringListSortCompare = int (*)(TStringList* list, int index1, int index2);

// The string list. Index errors raise EListError "List index out of bounds (<n>)".
// A sorted list keeps its lines in CompareText order: Insert, Put, Exchange and Move
// raise EListError "Operation not allowed on sorted string list" there, and Add puts
// the line in its place, where a line equal to one present (letter case ignored) is
// dropped (dupIgnore, the index of the present one is returned), added (dupAccept) or
// refused with EListError "String list does not allow duplicates" (dupError).
class TStringList : public TStrings {
    FH_CLASSINFO(TStringList, TStrings)
public:
    TStringList() = default;

    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Strings(int index) const override;
    void Put(int index, const std::string& s) override;
    TObject* Objects(int index) const override;
    void PutObject(int index, TObject* object) override;
    void InsertObject(int index, const std::string& s, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    int AddObject(const std::string& s, TObject* object) override;
    void Exchange(int index1, int index2) override;
    void Move(int curIndex, int newIndex) override;
    int IndexOf(const std::string& s) const override;

    // Binary search of a sorted list: true when found, with the index of the first equal
    // line; otherwise false with the index where the line would go.
    bool Find(const std::string& s, int& index) const;
    void Sort();  // by CompareText; a sorted list is already in order
    void CustomSort(TStringListSortCompare compare);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }

    TNotifyEvent OnChange;    // after every change, once updates end
    TNotifyEvent OnChanging;  // before every change, once updates end

protected:
    virtual void Changing();
    virtual void Changed();
    void SetUpdateState(bool updating) override;

private:
    struct TStringItem {
        std::string FString;
        TObject* FObject;
    };
    void CheckIndex(int index) const;
    void CheckUnsorted() const;
    void InsertItem(int index, const std::string& s, TObject* object);
    void QuickSort(int l, int r, TStringListSortCompare compare);

    std::vector<TStringItem> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

// ---- the interface list ------------------------------------------------------------------

// A list of counted interface references: the list holds one reference to each entry,
// released when the entry leaves. Clear and destruction release the entries in list
// order, after the list is already empty, so a releasing object sees a consistent list.
class TInterfaceList : public TObject {
    FH_CLASSINFO(TInterfaceList, TObject)
public:
    TInterfaceList() = default;
    ~TInterfaceList() override;

    int Count() const { return static_cast<int>(items_.size()); }
    IPtr<IInterface> Items(int index) const;  // EListError outside the list
    int Add(const IPtr<IInterface>& item);    // the new entry's index
    void Insert(int index, const IPtr<IInterface>& item);
    void Delete(int index);
    int Remove(const IPtr<IInterface>& item);  // the entry's former index, -1 if absent
    void Clear();
    int IndexOf(const IPtr<IInterface>& item) const;

private:
    void CheckIndex(int index) const;
    std::vector<IPtr<IInterface>> items_;
};

}  // namespace rtl
