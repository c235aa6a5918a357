#pragma once
// A folder of the test's own under the system's temporary folder, removed with everything in
// it when the TempDir goes. By default it also becomes FileUtils' writable path (which is not
// restored afterwards: it keeps pointing at the removed folder, so that a later test that
// forgets to set its own writes nowhere instead of into the user's home).
//
//   testsupport::TempDir dir;
//   ASSERT_TRUE(dir.write("res/data/tips.plist", "<plist>...</plist>"));
//   engine::FileUtils::i().setAssetRoot(dir.path());

#include <optional>
#include <string>

namespace testsupport {

class TempDir {
public:
    explicit TempDir(bool asWritablePath = true);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder, ending with '/'. Empty if it could not be made (the test then fails).
    const std::string& path() const { return path_; }
    /// path() + relative name.
    std::string file(const std::string& name) const { return path_ + name; }
    /// Writes a file below the folder, making its parent folders. False on failure.
    [[nodiscard]] bool write(const std::string& name, const std::string& content) const;
    /// The content of a file below the folder, or nothing.
    std::optional<std::string> read(const std::string& name) const;

private:
    std::string path_;
};

}  // namespace testsupport
