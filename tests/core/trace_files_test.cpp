/*
 * Checks how trace files are found on disk: the case-blind .sor extension test, a natural name
 * order, the recursive folder walk and the expansion of a mixed list of paths. Each walking test
 * builds a tree in a fresh ScratchFolder, runs the function and compares its paths made relative
 * to that folder. The expectations therefore read as short names in the order returned. The
 * unreadable-paths test does its listing inside a child through the helper and checks only the
 * text the child hands back.
 */
#include "src/core/trace_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/helpers/test_support.h"
#include "tests/helpers/unreadable_paths.h"

namespace traceloom::core {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::write_file;

// The found paths relative to `root`, for readable expectations.
std::vector<std::string> relative_to(const ScratchFolder& root, const std::vector<std::string>& paths) {
  std::vector<std::string> relative;
  // lexically_relative works on the path text alone and never resolves links, so a file reached
  // through a link keeps the link's name, as in "site/linked/b.sor".
  for (const std::string& path : paths) relative.push_back(fs::path(path).lexically_relative(root.path()).string());
  return relative;
}

// Creates each file's parent folders first, so nested names such as "a/deeper/x.Sor" can be made
// in one call; every file gets the same short content.
void make_files(const ScratchFolder& root, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    fs::create_directories(fs::path(root / name).parent_path());
    write_file(root / name, "Map");
  }
}

// Only a name with a stem before a final ".sor" counts: ".sor" alone, "sor" without a dot and
// "trace.sor.bak" with a later suffix are all rejected.
TEST(SorExtension, IsMatchedInAnyLetterCase) {
  const struct {
    const char* name;
    bool is_sor;
  } kCases[] = {
      {"trace.sor", true}, {"TRACE.SOR", true},  {"Trace.SoR", true},     {".sor", false},
      {"trace.so", false}, {"trace.sorx", false}, {"trace.sor.bak", false}, {"sor", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(has_sor_extension(c.name), c.is_sor) << c.name;
}

TEST(NameOrder, ListsNamesAsAFileManagerDoes) {
  const struct {
    const char* before;
    const char* after;
  } kCases[] = {
      {"Fibre 2.sor", "Fibre 10.sor"},   // digits by value
      {"fibre 9.sor", "Fibre 10.sor"},   // letters regardless of case
      {"F007.sor", "F8.sor"},            // leading zeros do not count
      {"F007.sor", "F7.sor"},            // equal values: the bytes decide, so the order is total
      {"A.sor", "a.sor"},                // the same: bytes
      {"fibre", "fibre 1"},              // a prefix first
      {"alpha", "beta"},
  };
  // Each pair is checked both ways round, so the order must be strict as well as right; "F007.sor"
  // against "F7.sor" shows that equal numeric values fall back to the bytes instead of comparing
  // equal.
  for (const auto& c : kCases) {
    EXPECT_TRUE(name_order_less(c.before, c.after)) << c.before << " < " << c.after;
    EXPECT_FALSE(name_order_less(c.after, c.before)) << c.after << " > " << c.before;
  }
  // The order is also irreflexive: a name is never less than itself.
  EXPECT_FALSE(name_order_less("same.sor", "same.sor"));
}

TEST(SorFilesIn, WalksSubfoldersInNameOrderAndSkipsOtherFiles) {
  ScratchFolder root;
  make_files(root, {"Fibre 10.SOR", "Fibre 2.sor", "notes.txt", "Fibre 1.sor.bak", "b/inner.sor", "a/z.sor",
                    "a/deeper/x.Sor", "a/readme.pdf", "c.sor"});
  // An empty folder adds nothing to the result.
  fs::create_directories(root / "empty");

  // At each level entries sort by name before the walk descends. So "a/…" comes before
  // "b/inner.sor", "c.sor" before "Fibre 2.sor" because letter case is ignored, and "Fibre 2"
  // before "Fibre 10" because 2 < 10. The .txt, .pdf and .sor.bak files are dropped.
  EXPECT_EQ(relative_to(root, sor_files_in(root.path().string())),
            (std::vector<std::string>{"a/deeper/x.Sor", "a/z.sor", "b/inner.sor", "c.sor", "Fibre 2.sor",
                                      "Fibre 10.SOR"}));
}

TEST(SorFilesIn, FollowsLinksButEndsLinkLoops) {
  ScratchFolder root;
  make_files(root, {"site/a.sor", "elsewhere/b.sor"});
  // The first link points a folder at itself. The expected list holds nothing under "site/loop",
  // so the walk neither repeats a.sor nor recurses without end. The folder link and the file link
  // to elsewhere are listed under their link names.
  fs::create_directory_symlink(root / "site", root / "site/loop");  // a folder inside itself
  fs::create_directory_symlink(root / "elsewhere", root / "site/linked");
  fs::create_symlink(root / "elsewhere/b.sor", root / "site/c.sor");

  EXPECT_EQ(relative_to(root, sor_files_in(root / "site")),
            (std::vector<std::string>{"site/a.sor", "site/c.sor", "site/linked/b.sor"}));
}

TEST(SorFilesIn, IsEmptyForAFolderThatCannotBeRead) {
  ScratchFolder root;
  // A missing folder gives an empty list rather than an error.
  EXPECT_TRUE(sor_files_in(root / "missing").empty());
}

TEST(SorFilesIn, ListsEveryPathItCouldNotReadWhereItFalls) {
  testing::DeepScratchFolder root;
  const std::string listed = testing::text_from_unprivileged_child(root, [&] {
    testing::make_unreadable_archive(root.path().string(), "Map");
    std::string lines;
    for (const std::string& path : relative_to(root, sor_files_in(root.path().string()))) lines += path + "\n";
    return lines;
  });
  // The first line is the deepest path reached in the nest; the lines after it are the archive's
  // other entries.
  const std::size_t deep_end = listed.find('\n');
  ASSERT_NE(deep_end, std::string::npos) << listed;
  // The nest is listed down to the first folder whose path is too long to enter.
  const std::string deep = listed.substr(0, deep_end);
  EXPECT_TRUE(deep.starts_with("a-deep/" + testing::kDeepFolderName + "/")) << deep;
  // The root, one separator and the listed path together reach PATH_MAX, so the walk went as deep
  // as paths allow.
  EXPECT_GE(root.path().string().size() + 1 + deep.size(), std::size_t{PATH_MAX});
  // The locked folder and the looping entry appear among the results in name order, next to the
  // readable d-good.sor.
  EXPECT_EQ(listed.substr(deep_end + 1), "b-locked\nc-loop\nd-good.sor\n");
}

TEST(ExpandFolders, ReplacesFoldersAndKeepsEverythingElseInOrder) {
  ScratchFolder root;
  make_files(root, {"job/2.sor", "job/1.sor", "single.txt"});

  // Folders are replaced in place by their sorted .sor files; other paths, even a missing one,
  // pass through unchanged and keep their position.
  EXPECT_EQ(relative_to(root, expand_folders({root / "single.txt", root / "job", root / "missing.sor"})),
            (std::vector<std::string>{"single.txt", "job/1.sor", "job/2.sor", "missing.sor"}));
}

}  // namespace
}  // namespace traceloom::core
