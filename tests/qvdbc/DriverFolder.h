// A temporary driver folder: <dir>/mysql/ holding a link, named as the client library the
// driver opens, to one of the fake libraries or to Debian's own; and a scoped
// QVDBC_DRIVER_DIRECTORY.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/TempDir.h"

namespace kel::teste {

class DriverFolder {
public:
    // Without a library the mysql/ folder stays empty.
    explicit DriverFolder(const char* library = nullptr) {
        mkdir((dir_ / "mysql").c_str(), 0700);
        if (library) put(library);
    }
    void put(const char* library) {
        unlink(libraryPath().c_str());
        if (symlink(library, libraryPath().c_str()) != 0) std::abort();
    }
    const std::string& path() const { return dir_.path(); }
    std::string libraryPath() const { return dir_ / "mysql/libmariadb.so.3"; }

private:
    TempDir dir_;
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace kel::teste
