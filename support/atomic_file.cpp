#include "support/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "support/os_error.h"
#include "support/temporary_file.h"
#include "support/unique_fd.h"
#include "support/write_all.h"

namespace traceloom {
namespace {

Error write_failure(const WriteFailureTexts& texts, int error) {
  return Error(texts.write_failed, describe_os_error(error));
}

// For targets that cannot take a replacement (a device such as /dev/null, a
// named pipe): write straight into the target as it stands. Opening a pipe
// that no one reads fails at once (ENXIO) instead of waiting.
Result<void> write_in_place(const std::string& target, std::span<const std::byte> bytes,
                            const WriteFailureTexts& texts) {
  UniqueFd file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file) return Error(texts.create_failed, describe_os_error(errno));
  if (const int error = write_all(file.get(), bytes)) return write_failure(texts, error);
  if (const int error = file.close()) return write_failure(texts, error);
  return Ok{};
}

}  // namespace

Result<void> replace_file(const std::string& path, std::span<const std::byte> bytes,
                          const WriteFailureTexts& texts) {
  auto target = resolve_write_target(path, texts);
  if (!target) return std::move(target).error();
  if (target->kind == WriteTarget::Kind::special_file) return write_in_place(target->path, bytes, texts);
  auto temporary = TemporaryFile::create(*target, texts);
  if (!temporary) return std::move(temporary).error();
  if (const int error = write_all(temporary->fd(), bytes)) return write_failure(texts, error);
  return temporary->commit();
}

}  // namespace traceloom
