/*
 * Keeps each file as a shared Node of bytes in a path-keyed ordered map guarded by mutex_. Tests
 * seed files with SetFile, inspect them with FindFile and Paths, and make chosen operations fail:
 * Refuse* and FailSync record paths that later calls look up exactly, and RefuseCreateUnder
 * records a prefix. A File holds its Node rather than its path, so a later create, rename or
 * remove of that path changes the map but not which bytes an open File uses. Only files from
 * CreateForWriting point back to the file system, drawing on the shared write budget and checking
 * failedSyncs_.
 */
#include "platform/MemoryFileSystem.h"

#include <algorithm>
#include <cstring>

namespace lexaport::platform {

class MemoryFileSystem::File final : public IFile {
 public:
  File(std::shared_ptr<Node> node, std::string path, MemoryFileSystem* budgetOwner)
      : node_(std::move(node)), path_(std::move(path)), budgetOwner_(budgetOwner) {}

  // A position at or past the end returns 0, the end-of-file signal that ReadUpTo stops on.
  std::size_t Read(void* buffer, std::size_t count) override {
    const std::size_t size = node_->bytes.size();
    if (position_ >= size) return 0;
    const std::size_t n = std::min<std::size_t>(count, size - static_cast<std::size_t>(position_));
    std::memcpy(buffer, node_->bytes.data() + position_, n);
    position_ += n;
    return n;
  }

  // The budget is checked and charged before any byte changes, so a failing write leaves the
  // content as it was. Example: after FailWritesAfter(10), a 6-byte write passes with 4 left, and
  // a 5-byte write then throws, leaving 4. Writing past the end grows the node and zero-fills any
  // gap: at size 4, Seek(10) and a 2-byte write give size 12 with bytes 4 to 9 zero.
  void Write(const void* data, std::size_t count) override {
    if (budgetOwner_ != nullptr) {
      const std::lock_guard lock(budgetOwner_->mutex_);
      if (count > budgetOwner_->writeBudget_) throw FileError("write", path_, "injected write failure");
      budgetOwner_->writeBudget_ -= count;
    }
    const std::size_t end = static_cast<std::size_t>(position_) + count;
    if (node_->bytes.size() < end) node_->bytes.resize(end);
    if (count > 0) std::memcpy(node_->bytes.data() + position_, data, count);
    position_ = end;
  }

  // The failure is matched against the path the file was created under; a File opened for reading
  // never fails here.
  void Sync() override {
    if (budgetOwner_ == nullptr) return;
    const std::lock_guard lock(budgetOwner_->mutex_);
    if (budgetOwner_->failedSyncs_.count(path_) != 0) throw FileError("sync", path_, "injected sync failure");
  }

  void Seek(std::uint64_t offset) override { position_ = offset; }
  std::uint64_t Length() override { return node_->bytes.size(); }

 private:
  std::shared_ptr<Node> node_;
  std::string path_;
  MemoryFileSystem* budgetOwner_;  // null for a file opened for reading
  std::uint64_t position_ = 0;
};

MemoryFileSystem::MemoryFileSystem(PathSyntax syntax, std::string currentDirectory,
                                   std::string temporaryDirectory)
    : syntax_(syntax),
      currentDirectory_(std::move(currentDirectory)),
      temporaryDirectory_(std::move(temporaryDirectory)) {}

// Any existing entry is replaced by a new Node, so Files already open on the path keep the old
// bytes.
void MemoryFileSystem::SetFile(const std::string& path, std::vector<std::uint8_t> bytes,
                               std::int64_t modifiedTime) {
  auto node = std::make_shared<Node>();
  node->bytes = std::move(bytes);
  node->modifiedTime = modifiedTime;
  const std::lock_guard lock(mutex_);
  files_[path] = std::move(node);
}

void MemoryFileSystem::SetFile(const std::string& path, const std::string& text, std::int64_t modifiedTime) {
  SetFile(path, std::vector<std::uint8_t>(text.begin(), text.end()), modifiedTime);
}

// The pointer refers to the bytes of the Node the map holds at the time of the call; the lock is
// released on return.
const std::vector<std::uint8_t>* MemoryFileSystem::FindFile(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second->bytes;
}

std::vector<std::string> MemoryFileSystem::Paths() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  for (const auto& entry : files_) paths.push_back(entry.first);
  return paths;
}

void MemoryFileSystem::RefuseCreate(const std::string& path) {
  const std::lock_guard lock(mutex_);
  refusedCreates_.insert(path);
}

void MemoryFileSystem::RefuseOpen(const std::string& path) {
  const std::lock_guard lock(mutex_);
  refusedOpens_.insert(path);
}

void MemoryFileSystem::RefuseStatus(const std::string& path) {
  const std::lock_guard lock(mutex_);
  refusedStatus_.insert(path);
}

void MemoryFileSystem::RefuseRename(const std::string& path) {
  const std::lock_guard lock(mutex_);
  refusedRenames_.insert(path);
}

void MemoryFileSystem::FailSync(const std::string& path) {
  const std::lock_guard lock(mutex_);
  failedSyncs_.insert(path);
}

void MemoryFileSystem::RefuseCreateUnder(const std::string& prefix) {
  const std::lock_guard lock(mutex_);
  refusedCreatePrefixes_.insert(prefix);
}

void MemoryFileSystem::FailWritesAfter(std::size_t bytes) {
  const std::lock_guard lock(mutex_);
  writeBudget_ = bytes;
}

// Sharing is ignored here: any number of readers and writers may hold one Node.
std::unique_ptr<IFile> MemoryFileSystem::OpenForReading(const std::string& path, Sharing) {
  const std::lock_guard lock(mutex_);
  if (refusedOpens_.count(path) != 0) return nullptr;
  auto it = files_.find(path);
  if (it == files_.end()) return nullptr;
  return std::make_unique<File>(it->second, path, nullptr);
}

// The path always gets a fresh empty Node, which acts as truncation without touching a File still
// open on the old Node.
std::unique_ptr<IFile> MemoryFileSystem::CreateForWriting(const std::string& path) {
  const std::lock_guard lock(mutex_);
  if (refusedCreates_.count(path) != 0) return nullptr;
  // Prefixes compare bytewise from the start, so "/tmp" also refuses "/tmpx".
  for (const std::string& prefix : refusedCreatePrefixes_) {
    if (path.compare(0, prefix.size(), prefix) == 0) return nullptr;
  }
  auto node = std::make_shared<Node>();
  files_[path] = node;
  return std::make_unique<File>(node, path, this);
}

std::optional<FileStatus> MemoryFileSystem::Status(const std::string& path) {
  const std::lock_guard lock(mutex_);
  if (refusedStatus_.count(path) != 0) return std::nullopt;
  auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return FileStatus{it->second->bytes.size(), it->second->modifiedTime};
}

bool MemoryFileSystem::Exists(const std::string& path) {
  const std::lock_guard lock(mutex_);
  return files_.count(path) != 0;
}

bool MemoryFileSystem::Remove(const std::string& path) {
  const std::lock_guard lock(mutex_);
  return files_.erase(path) != 0;
}

// A refusal on either name fails before anything changes. The Node moves under `to` and replaces
// any file there, so a File still open under `from` keeps writing into the renamed content.
bool MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::lock_guard lock(mutex_);
  if (refusedRenames_.count(from) != 0 || refusedRenames_.count(to) != 0) return false;
  auto it = files_.find(from);
  if (it == files_.end()) return false;
  std::shared_ptr<Node> node = it->second;
  files_.erase(it);
  files_[to] = std::move(node);
  return true;
}

// A directory is every path that begins with it and a separator; it exists while it holds a file.
std::optional<std::vector<std::string>> MemoryFileSystem::ListDirectory(const std::string& directory) {
  // The separator follows the syntax, and one is appended when missing, so "/d" and "/d/" both
  // list a file "/d/a". Because the map is ordered, lower_bound jumps to the first path with the
  // prefix and the loop stops at the first path without it. Names containing a further separator
  // lie in subfolders and are skipped, so a folder holding only such files lists as nullopt.
  const char separator = syntax_ == PathSyntax::kWindows ? '\\' : '/';
  std::string prefix = directory;
  if (prefix.empty() || prefix.back() != separator) prefix += separator;
  const std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
       ++it) {
    const std::string name = it->first.substr(prefix.size());
    if (!name.empty() && name.find(separator) == std::string::npos) names.push_back(name);
  }
  if (names.empty()) return std::nullopt;
  return names;
}

}  // namespace lexaport::platform
