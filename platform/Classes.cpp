/*
 * Carries component ownership and release notices, byte streams over memory, files and resources,
 * and lists of strings and interfaces. A component's owner pointer and its owner's list are
 * changed together, and a component that goes first tells those linked to it, then frees what it
 * owns, then leaves its owner. Stream helpers are built on the virtual Read, Write and Seek, so a
 * descendant supplies those and gets exact-count transfers and copying. Text entering a string
 * list goes from stream to SetText to AddObject, where the descendant stores it. Bulk string
 * changes run between BeginUpdate and EndUpdate, which share a nesting count that holds change
 * events back.
 */
#include "Classes.h"
#include "TypInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rtl {

// Compares bytes with ASCII ranges, so the locale plays no part and a UTF-8 letter outside ASCII
// is refused. "_a1" passes, while "1a" and the empty string fail.
bool IsValidIdent(const std::string& s) {
    if (s.empty()) return false;
    auto alpha = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(s[0])) return false;
    for (unsigned char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// Constructor and destructor are defined here because the header only declares TPropertyBag, and
// unique_ptr needs the complete type to delete it.
TPersistent::TPersistent() = default;
TPersistent::~TPersistent() = default;

TPropertyBag& TPersistent::PropertyBag() {
    if (!bag_) bag_ = std::make_unique<TPropertyBag>();
    return *bag_;
}

// The owner broadcasts opInsert from inside this base constructor, so a Notification handler
// receives a component whose derived part does not exist yet and whose name is still empty.
TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

// The order matters: linked components hear of the destruction while the owned ones still exist,
// and the owner is left last. Derived parts are already gone here, so virtual calls on this object
// reach the TComponent versions.
TComponent::~TComponent() {
    BeginDestruction();
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::BeginDestruction() {
    // The flag makes a second call do nothing, which lets a derived destructor call this early and
    // the base destructor call it again.
    if (state_ & csDestroying) return;
    state_ |= csDestroying;
    // Those that asked are told, newest first; each answer may change the list.
    while (!freeNotifies_.empty()) {
        TComponent* c = freeNotifies_.back();
        freeNotifies_.pop_back();
        // Both halves of the link are cut before the call, so whatever `c` does in its
        // Notification, even destroying itself, finds no leftover pointer between the two.
        auto& theirs = c->freeNotifies_;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        c->Notification(this, TOperation::opRemove);
    }
}

// The first test is exact but FindComponent ignores letter case, so renaming "button1" to
// "Button1" finds this very component; the comparison with `this` lets that through. An empty name
// is accepted and need not be unique.
void TComponent::SetName(const std::string& name) {
    if (name == name_) return;
    if (!name.empty() && !IsValidIdent(name)) throw EComponentError("'" + name + "' is not a valid component name");
    if (!name.empty() && owner_) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this) throw EComponentError("A component named " + name + " already exists");
    }
    name_ = name;
}

void TComponent::SetDesigning(bool designing) {
    if (designing)
        state_ |= csDesigning;
    else
        state_ &= ~csDesigning;
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) throw EListError::IndexOutOfBounds(index);
    return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Several components may be unnamed, so an empty name matches none of them.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

// The name clash is checked before the component leaves its former owner, so a refusal leaves it
// where it was. Inserting again into the same owner moves it to the end of the list, with an
// opRemove and then an opInsert notice.
void TComponent::InsertComponent(TComponent* component) {
    if (!component) return;
    if (!component->name_.empty()) {
        TComponent* other = FindComponent(component->name_);
        if (other && other != component)
            throw EComponentError("A component named " + component->name_ + " already exists");
    }
    if (component->owner_) component->owner_->RemoveComponent(component);
    Insert(component);
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->owner_ != this) return;
    // Sent while the component is still in the list with its owner set, so handlers can still look
    // it up and the component itself receives the notice too.
    Notification(component, TOperation::opRemove);
    Remove(component);
}

void TComponent::DestroyComponents() {
    // Freed last first, as each one's removal may touch the others.
    while (!components_.empty()) {
        // Unlinked before the delete, so the child's destructor finds no owner and does not call
        // RemoveComponent on this object while the loop runs. No opRemove goes through this owner;
        // those linked by FreeNotification are still told.
        TComponent* c = components_.back();
        Remove(c);
        delete c;
    }
}

// Insert and Remove only keep the list and the owner pointer in step. Checks and notices belong to
// InsertComponent and RemoveComponent.
void TComponent::Insert(TComponent* component) {
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::Remove(TComponent* component) {
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
    component->owner_ = nullptr;
}

// Asking twice registers once, so one destruction gives one notice. The link works in both
// directions: this component is also told when `component` goes.
void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    // Both sides know of each other, so whichever goes first unhooks the other.
    auto& theirs = component->freeNotifies_;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
    if (component) {
        auto& theirs = component->freeNotifies_;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    }
}

// An override has to call this one, or csLoading stays set and the next EndLoading calls Loaded
// again.
void TComponent::Loaded() { state_ &= ~csLoading; }

// Owned components finish first, so a Loaded override finds its children already loaded.
// Components not marked by BeginLoading are passed through without a Loaded call.
void TComponent::EndLoading() {
    for (TComponent* c : components_) c->EndLoading();
    if (state_ & csLoading) Loaded();
}

// The component drops its own links to the departing one, then passes the notice down, so it
// reaches the whole tree of owned components.
void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component) {
        RemoveFreeNotification(component);
        if (TPropertyBag* bag = ExistingPropertyBag()) bag->Forget(component);  // references it kept
    }
    // Counts down and checks the bound again because a handler may shorten the list. With three
    // entries, if the handler at 2 removes two of them, index 1 is skipped and index 0 is still
    // visited.
    for (size_t i = components_.size(); i-- > 0;)
        if (i < components_.size()) components_[i]->Notification(component, operation);
}

// The result is cleared first, so a refused interface leaves a null pointer. Descendants add
// interfaces by overriding GetInterface, not this method.
HRESULT TComponent::QueryInterface(const TGUID& iid, void** obj) {
    *obj = nullptr;
    return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

bool TComponent::GetInterface(const TGUID& iid, void** obj) { return QueryAs<IInterface>(this, iid, obj); }

}  // namespace rtl

// ---- streams --------------------------------------------------------------------------------

namespace rtl {

// Measures by seeking to the end and back, so the position is unchanged afterwards; the stream
// must be able to seek.
int64_t TStream::Size() {
    int64_t position = Seek(0, soFromCurrent);
    int64_t size = Seek(0, soFromEnd);
    Seek(position, soFromBeginning);
    return size;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

// A zero count does not reach Read, so the buffer may then be null. A short read has already moved
// the position when the exception leaves; it is not put back.
void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

// Copies in blocks through a fixed buffer: 150000 bytes go as 65536, 65536 and 18928. If a read or
// write fails midway, the blocks already written stay in this stream.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    int64_t total = count;
    char buffer[65536];
    while (count > 0) {
        int64_t n = std::min<int64_t>(count, sizeof buffer);
        source.ReadBuffer(buffer, n);
        WriteBuffer(buffer, n);
        count -= n;
    }
    return total;
}

int64_t TCustomMemoryStream::Read(void* buffer, int64_t count) {
    // Seek accepts positions outside the data, so they are caught here before the subtraction.
    // With 10 bytes, position 8 and count 5, two bytes are copied.
    if (position_ < 0 || count <= 0 || position_ >= size_) return 0;
    int64_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

// The new position is not limited to the data; Read and Write deal with that. From the end,
// offsets are normally negative: size 10 and offset -3 give 7.
int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
        case soFromBeginning: position_ = offset; break;
        case soFromCurrent: position_ += offset; break;
        case soFromEnd: position_ = size_ + offset; break;
    }
    return position_;
}

// An empty stream may have a null data pointer, which WriteBuffer accepts because the size is then
// zero.
void TCustomMemoryStream::SaveToStream(TStream& stream) const { stream.WriteBuffer(data_, size_); }

void TCustomMemoryStream::SaveToFile(const std::string& fileName) const {
    WriteFileAtomic(fileName, std::string_view(reinterpret_cast<const char*>(data_), static_cast<size_t>(size_)));
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (position_ < 0 || count <= 0) return 0;
    int64_t end = position_ + count;
    // Writing beyond the end fills the gap with zeros: with 4 bytes, position 6 and count 2, the
    // size becomes 8 and bytes 4 and 5 are zero.
    if (end > static_cast<int64_t>(bytes_.size())) bytes_.resize(static_cast<size_t>(end));
    std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
    // Resizing can move the string's storage, so the base class pointer is set again after each
    // change of bytes_. An address taken from Memory() before a write may no longer hold.
    SetPointer(reinterpret_cast<const unsigned char*>(bytes_.data()), static_cast<int64_t>(bytes_.size()));
    position_ = end;
    return count;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) throw EStreamError("Stream size cannot be negative");
    bytes_.resize(static_cast<size_t>(size));
    SetPointer(reinterpret_cast<const unsigned char*>(bytes_.data()), size);
    if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
    SetSize(0);
    position_ = 0;
}

// The bytes are read into a local string first, so a failed read leaves the old content intact.
// This stream's own position is not touched; a caller that wants to read from the start has to set
// it.
void TMemoryStream::LoadFromStream(TStream& stream) {
    stream.SetPosition(0);
    int64_t size = stream.Size();
    std::string bytes(static_cast<size_t>(size), '\0');
    stream.ReadBuffer(bytes.data(), size);
    bytes_ = std::move(bytes);
    SetPointer(reinterpret_cast<const unsigned char*>(bytes_.data()), size);
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

TStringStream::TStringStream(std::string_view data) {
    WriteString(data);
    // Writing left the position at the end; without this the first read would return nothing.
    position_ = 0;
}

std::string TStringStream::ReadString(int64_t count) {
    // The count is limited to what remains before memory is taken, so a huge count costs nothing:
    // with 10 bytes and position 7, a count of 100 allocates 3.
    std::string s(static_cast<size_t>(std::clamp<int64_t>(count, 0, std::max<int64_t>(Size() - position_, 0))), '\0');
    s.resize(static_cast<size_t>(Read(s.data(), static_cast<int64_t>(s.size()))));
    return s;
}

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : fileName_(fileName) {
    // Compared as a whole before any bits are masked: the low two bits of fmCreate are 3, which
    // the access choice below would take as read-only.
    if (mode == fmCreate) {
        handle_ = open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (handle_ < 0) throw EFCreateError("Cannot create file " + fileName);
        return;
    }
    // The low two bits choose the access and the share bits fall away: fmOpenRead with
    // fmShareDenyWrite is 0x20, whose low bits are 0, so the file opens read-only.
    int access = (mode & 3) == fmOpenWrite ? O_WRONLY : (mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    handle_ = open(fileName.c_str(), access | O_CLOEXEC);
    struct stat st;
    // A directory can be opened for reading, so it is refused here. The handle is closed by hand
    // because a constructor that throws does not get its destructor run.
    if (handle_ >= 0 && (fstat(handle_, &st) != 0 || S_ISDIR(st.st_mode))) {
        close(handle_);
        handle_ = -1;
    }
    if (handle_ < 0) throw EFOpenError("Cannot open file " + fileName);
}

TFileStream::~TFileStream() {
    if (handle_ >= 0) close(handle_);
}

// The system may deliver fewer bytes than asked or be interrupted by a signal, hence the loop. End
// of file and a read error both end it with the count so far, which ReadBuffer turns into an
// exception when short.
int64_t TFileStream::Read(void* buffer, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        ssize_t n = read(handle_, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        ssize_t n = write(handle_, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == soFromBeginning ? SEEK_SET : origin == soFromCurrent ? SEEK_CUR : SEEK_END;
    off_t at = lseek(handle_, static_cast<off_t>(offset), whence);
    if (at < 0) throw EStreamError("Cannot seek in file " + fileName_);
    return at;
}

void TFileStream::SetSize(int64_t size) {
    if (ftruncate(handle_, static_cast<off_t>(size)) != 0)
        throw EStreamError("Cannot set the size of file " + fileName_);
    // Truncating does not move the file offset, so after shrinking it is brought back to the new
    // end; otherwise the next write would leave a gap.
    if (Position() > size) SetPosition(size);
}

TResourceStream::TResourceStream(HMODULE module, const std::string& name, std::string_view type) {
    const TResourceEntry* entry = FindResource(module, name, type);
    if (!entry) throw EResNotFound::Named(name);
    // The stream points straight at the resource's bytes and copies nothing, so they must outlive
    // it.
    SetPointer(entry->Data, static_cast<int64_t>(entry->Size));
}

int64_t TResourceStream::Write(const void*, int64_t) {
    throw EStreamError("Can't write to a read-only resource stream");
}

// ---- string lists -----------------------------------------------------------------------------

void TStrings::Put(int index, const std::string& s) {
    // Fetched before the line is deleted so it can be attached again; with a bad index this raises
    // before anything changes. The update pair makes the delete and insert count as one change.
    TObject* object = Objects(index);
    BeginUpdate();
    Delete(index);
    InsertObject(index, s, object);
    EndUpdate();
}

TObject* TStrings::Objects(int index) const {
    if (index < 0 || index >= Count()) throw EListError::IndexOutOfBounds(index);
    return nullptr;
}

// Without storage for objects, only the index is checked and the object is dropped.
void TStrings::PutObject(int index, TObject*) {
    if (index < 0 || index >= Count()) throw EListError::IndexOutOfBounds(index);
}

int TStrings::AddObject(const std::string& s, TObject* object) {
    int index = Count();
    InsertObject(index, s, object);
    return index;
}

void TStrings::Exchange(int index1, int index2) {
    // All four values are read before the first write, since each Put overwrites a line. This also
    // checks both indexes before the list changes.
    std::string s1 = Strings(index1), s2 = Strings(index2);
    TObject* o1 = Objects(index1);
    TObject* o2 = Objects(index2);
    BeginUpdate();
    Put(index1, s2);
    PutObject(index1, o2);
    Put(index2, s1);
    PutObject(index2, o1);
    EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    std::string s = Strings(curIndex);
    TObject* object = Objects(curIndex);
    // Checked before the delete so that a bad target loses no line. The target counts positions
    // after the removal: moving 0 to 2 in A B C D gives B C A D.
    if (newIndex < 0 || newIndex >= Count()) throw EListError::IndexOutOfBounds(newIndex);
    BeginUpdate();
    Delete(curIndex);
    InsertObject(newIndex, s, object);
    EndUpdate();
}

void TStrings::Assign(const TStrings& source) {
    // Without this, Clear would empty the source as well.
    if (&source == this) return;
    BeginUpdate();
    Clear();
    AddStrings(source);
    EndUpdate();
}

void TStrings::AddStrings(const TStrings& source) {
    // The count is taken once, so an unsorted list appended to itself stops after its original
    // lines instead of chasing its own growth.
    int n = source.Count();
    BeginUpdate();
    for (int i = 0; i < n; ++i) AddObject(source.Strings(i), source.Objects(i));
    EndUpdate();
}

int TStrings::IndexOf(const std::string& s) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (SameText(Strings(i), s)) return i;
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (Objects(i) == object) return i;
    return -1;
}

// The text before the first "=" is compared as it stands, blanks included. "Size=10=20" has the
// name "Size" and the value "10=20"; "=x" has an empty name.
int TStrings::IndexOfName(const std::string& name) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        std::string s = Strings(i);
        size_t eq = s.find('=');
        if (eq != std::string::npos && SameText(std::string_view(s).substr(0, eq), name)) return i;
    }
    return -1;
}

std::string TStrings::Names(int index) const {
    std::string s = Strings(index);
    size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int index) const {
    std::string s = Strings(index);
    size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

std::string TStrings::Values(const std::string& name) const {
    int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

// The whole line is rewritten, so the name takes the spelling given here. In a sorted TStringList,
// replacing an existing value raises because Put is refused there, while adding and deleting work.
void TStrings::SetValue(const std::string& name, const std::string& value) {
    int index = IndexOfName(name);
    if (!value.empty()) {
        if (index < 0)
            Add(name + "=" + value);
        else
            Put(index, name + "=" + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

std::string TStrings::Text() const {
    std::string text;
    for (int i = 0, n = Count(); i < n; ++i) text.append(Strings(i)).append("\r\n");
    return text;
}

void TStrings::SetText(const std::string& text) {
    BeginUpdate();
    // Add may throw, for instance on a refused duplicate. Without the EndUpdate in the handler the
    // count would stay above zero and later changes would go unannounced. The lines added so far
    // remain.
    try {
        Clear();
        size_t i = 0;
        while (i < text.size()) {
            // Each break ends exactly one line: "a", LF, LF, "b" gives "a", an empty line and "b".
            // CR LF is skipped as a pair below, or it would add an empty line.
            size_t end = text.find_first_of("\r\n", i);
            if (end == std::string::npos) end = text.size();
            Add(text.substr(i, end - i));
            i = end;
            if (i < text.size() && text[i] == '\r') {
                ++i;
                if (i < text.size() && text[i] == '\n') ++i;
            } else if (i < text.size()) {
                ++i;  // a line feed
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TStrings::CommaText() const {
    int n = Count();
    // A single empty line would come out as empty text, which reads back as no lines at all, so it
    // is written as a pair of quotes.
    if (n == 1 && Strings(0).empty()) return "\"\"";
    std::string text;
    for (int i = 0; i < n; ++i) {
        std::string s = Strings(i);
        // The unsigned cast keeps bytes above 127 from comparing as negative and passing for
        // blanks. Control characters do count as blanks, as they do in SetCommaText.
        bool quote = std::any_of(s.begin(), s.end(),
                                 [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ','; });
        if (i > 0) text += ',';
        if (!quote) {
            text += s;
            continue;
        }
        text += '"';
        for (char c : s) {
            text += c;
            if (c == '"') text += c;
        }
        text += '"';
    }
    return text;
}

// Takes one item per pass, then blanks and at most one comma. The text a, "b,c" d gives the three
// lines a, b,c and d, the last split off by the blank alone.
void TStrings::SetCommaText(const std::string& text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    BeginUpdate();
    try {
        Clear();
        size_t i = 0, n = text.size();
        while (i < n && blank(text[i])) ++i;
        while (i < n) {
            std::string s;
            if (text[i] == '"') {
                // A quoted item: doubled quotes stand for one; it ends at the closing quote
                // (or at the end of the text).
                for (++i; i < n; ++i) {
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"')
                            ++i;
                        else {
                            ++i;
                            break;
                        }
                    }
                    // For a doubled quote the index already stands on the second one, so exactly
                    // one quote is added.
                    s += text[i];
                }
            } else {
                // An unquoted item is empty only when a comma stands here, as in "a,,b", whose
                // middle line is empty. That comma is consumed below, so the loop moves on.
                size_t start = i;
                while (i < n && !blank(text[i]) && text[i] != ',') ++i;
                s = text.substr(start, i - start);
            }
            Add(s);
            while (i < n && blank(text[i])) ++i;
            if (i < n && text[i] == ',') {
                ++i;
                while (i < n && blank(text[i])) ++i;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Changing and Changed fire only while the count is zero, so the state call comes before the
// increment here and after the decrement in EndUpdate. Nested pairs therefore give one event at
// each end.
void TStrings::BeginUpdate() {
    if (updateCount_ == 0) SetUpdateState(true);  // told before updating begins
    ++updateCount_;
}

// A surplus call is ignored, so the count stays at zero or above. The outermost end reports a
// change even when no line changed.
void TStrings::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::LoadFromStream(TStream& stream) {
    int64_t size = stream.Size() - stream.Position();
    std::string text(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    // Uses Read, not ReadBuffer, so a stream that delivers less than its size gives shorter text
    // instead of an exception.
    text.resize(static_cast<size_t>(stream.Read(text.data(), static_cast<int64_t>(text.size()))));
    SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const {
    std::string text = Text();
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TStrings::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TStrings::SaveToFile(const std::string& fileName) const { WriteFileAtomic(fileName, Text()); }

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw EListError::IndexOutOfBounds(index);
}

void TStringList::CheckUnsorted() const {
    if (sorted_) throw EListError("Operation not allowed on sorted string list");
}

std::string TStringList::Strings(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].FString;
}

void TStringList::Put(int index, const std::string& s) {
    // Checks come before Changing here and in the other editing methods, so a refused edit raises
    // no event.
    CheckUnsorted();
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)].FString = s;
    Changed();
}

TObject* TStringList::Objects(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].FObject;
}

// Allowed on a sorted list, since objects have no part in the order.
void TStringList::PutObject(int index, TObject* object) {
    CheckIndex(index);
    Changing();
    items_[static_cast<size_t>(index)].FObject = object;
    Changed();
}

void TStringList::InsertObject(int index, const std::string& s, TObject* object) {
    CheckUnsorted();
    // An index equal to the count is valid and appends.
    if (index < 0 || index > Count()) throw EListError::IndexOutOfBounds(index);
    InsertItem(index, s, object);
}

// Makes no checks of its own: InsertObject has made them, and AddObject relies on this to insert
// into a sorted list at the place Find gave.
void TStringList::InsertItem(int index, const std::string& s, TObject* object) {
    Changing();
    items_.insert(items_.begin() + index, TStringItem{s, object});
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

int TStringList::AddObject(const std::string& s, TObject* object) {
    int index = Count();
    // In an unsorted list the index stays at the end and duplicates are not looked for. In a
    // sorted one Find replaces it with the line's place, so an accepted duplicate goes before its
    // equals. With dupIgnore the object passed in is dropped along with the string.
    if (sorted_ && Find(s, index)) {
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) throw EListError("String list does not allow duplicates");
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Exchange(int index1, int index2) {
    CheckUnsorted();
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
    // Checked before anything changes, so a refused move loses no line.
    CheckUnsorted();
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    if (curIndex == newIndex) return;
    Changing();
    TStringItem item = std::move(items_[static_cast<size_t>(curIndex)]);
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, std::move(item));
    Changed();
}

int TStringList::IndexOf(const std::string& s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    int index = -1;
    return Find(s, index) ? index : -1;
}

// An equal line does not stop the search; it moves the upper bound down, which leads to the first
// of several. Looking for "b" in a, b, b, c tries 1, then 0, and ends with index 1. The lines must
// already be in CompareText order.
bool TStringList::Find(const std::string& s, int& index) const {
    int l = 0, h = Count() - 1;
    bool found = false;
    while (l <= h) {
        int i = l + (h - l) / 2;
        int c = CompareText(items_[static_cast<size_t>(i)].FString, s);
        if (c < 0)
            l = i + 1;
        else {
            h = i - 1;
            if (c == 0) found = true;
        }
    }
    index = l;
    return found;
}

static int CompareLines(TStringList* list, int index1, int index2) {
    return CompareText(list->Strings(index1), list->Strings(index2));
}

void TStringList::Sort() { CustomSort(&CompareLines); }

void TStringList::CustomSort(TStringListSortCompare compare) {
    // A sorted list is left alone whatever the comparison, since another order would break Find.
    // These early returns raise no events.
    if (sorted_ || Count() < 2 || !compare) return;
    Changing();
    QuickSort(0, Count() - 1, compare);
    Changed();
}

// The comparison is given positions in the list as it is being sorted, so the lines
// are exchanged in place and the pivot is followed by its index.
void TStringList::QuickSort(int l, int r, TStringListSortCompare compare) {
    while (l < r) {
        // The scans have no bounds of their own: the pivot stops them because it compares as zero
        // with itself. The comparison must therefore be a consistent order. Equal lines may change
        // places.
        int i = l, j = r, p = l + (r - l) / 2;
        do {
            while (compare(this, i, p) < 0) ++i;
            while (compare(this, j, p) > 0) --j;
            if (i <= j) {
                if (i != j) std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
                // When the pivot line itself is swapped, its index follows it. With c, a, b the
                // pivot is 1 (a); swapping 0 and 1 gives a, c, b, and p becomes 0. Otherwise the
                // remaining comparisons would run against a different line.
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        // The smaller side first, by recursion; the larger one by the loop.
        if (j - l < r - i) {
            // Recursing into the smaller part keeps the depth logarithmic, about twenty levels for
            // a million lines, even when the pivots split badly.
            if (l < j) QuickSort(l, j, compare);
            l = i;
        } else {
            if (i < r) QuickSort(i, r, compare);
            r = j;
        }
    }
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    // Sorting comes before the flag is set, because CustomSort does nothing on a list already
    // marked sorted. Duplicates present at this point are kept, and switching the flag off leaves
    // the order as it is.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

// ---- the interface list -----------------------------------------------------------------

TInterfaceList::~TInterfaceList() { Clear(); }

void TInterfaceList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw EListError::IndexOutOfBounds(index);
}

IPtr<IInterface> TInterfaceList::Items(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)];
}

int TInterfaceList::Add(const IPtr<IInterface>& item) {
    items_.push_back(item);
    return Count() - 1;
}

void TInterfaceList::Insert(int index, const IPtr<IInterface>& item) {
    if (index < 0 || index > Count()) throw EListError::IndexOutOfBounds(index);
    items_.insert(items_.begin() + index, item);
}

void TInterfaceList::Delete(int index) {
    CheckIndex(index);
    IPtr<IInterface> item = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    // `item` goes last, when the list no longer holds it.
}

// Takes out the first matching entry only; an item added twice stays once.
int TInterfaceList::Remove(const IPtr<IInterface>& item) {
    int index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
}

void TInterfaceList::Clear() {
    std::vector<IPtr<IInterface>> items;
    items.swap(items_);
    // Cleared one by one because a vector does not promise the order in which it destroys its
    // elements. An object that uses the list while being released works on the emptied items_, not
    // on the one being walked.
    for (IPtr<IInterface>& item : items) item = nullptr;
}

int TInterfaceList::IndexOf(const IPtr<IInterface>& item) const {
    // Compares interface pointers, not the objects behind them.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item.get()) return static_cast<int>(i);
    return -1;
}

// ---- published properties ----------------------------------------------------------------

const TTypeData* TComponent::PublishedData(const TClassInfo& cls) {
    // Built on the first call and shared afterwards, so the class information passed in later
    // calls is not used.
    static const TTypeData data = TPublisher<TComponent>(cls)
                                      .Property("Name", StringTypeInfo(), &TComponent::Name, &TComponent::SetName)
                                      .Property("Tag", IntegerTypeInfo(), &TComponent::Tag, &TComponent::SetTag, 0)
                                      .Build();
    return &data;
}

// A string list made by name (the part of a class known only from data) is a TStringList.
const TTypeData* TStrings::PublishedData(const TClassInfo& cls) {
    static const TTypeData data = [&] {
        TTypeData d = TPublisher<TStrings>(cls).Build();
        // TStrings has pure virtual methods and cannot be created itself, so the creator makes the
        // concrete list. It ignores the component it is given, as a string list has no owner.
        d.Create = [](TComponent*) -> TObject* { return new TStringList(); };
        return d;
    }();
    return &data;
}

}  // namespace rtl
