#include "actions/process.hpp"

#include "settings/game_environment.hpp"
#include "settings/settings.hpp"

#include <SDL3/SDL.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace launcher::process_detail {

namespace {

// Every SDL object of a run is owned here, so an early return or an
// exception (an allocation failure) releases it as well.
struct CloseIO {
    void operator()(SDL_IOStream* io) const { SDL_CloseIO(io); }
};
struct DestroyEnvironment {
    void operator()(SDL_Environment* env) const { SDL_DestroyEnvironment(env); }
};
struct DestroyProcess {
    void operator()(SDL_Process* process) const { SDL_DestroyProcess(process); }
};
class Properties {
public:
    Properties() : id(SDL_CreateProperties()) {}
    ~Properties() { release(); }
    Properties(Properties const&) = delete;
    Properties& operator=(Properties const&) = delete;
    void release() {
        if (id != 0) SDL_DestroyProperties(id);
        id = 0;
    }
    SDL_PropertiesID id;
};

std::string sdlError() { return SDL_GetError(); }

#if !SDL_VERSION_ATLEAST(3, 4, 0)

// SDL before 3.4 cannot set the child's working directory. The child is then
// started through /bin/sh, which changes into the workspace and replaces
// itself with the program. The script text is constant: the workspace, the
// program and its arguments reach it only as positional parameters, so no
// path or argument is ever interpreted by the shell. cd exports PWD and
// OLDPWD; the script puts both back as the child's environment had them, so
// the child sees exactly the environment it was given.
//   $1 workspace, $2 $3 OLDPWD given and its value, $4 $5 the same for PWD,
//   then the program and its arguments.
constexpr char const* changeDirectoryScript = "cd -- \"$1\" || exit; unset OLDPWD PWD; "
                                              "if [ \"$2\" = 1 ]; then OLDPWD=$3; export OLDPWD; fi; "
                                              "if [ \"$4\" = 1 ]; then PWD=$5; export PWD; fi; "
                                              "shift 5; exec \"$@\"";

bool executableFile(std::string const& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) {
        errno = EACCES;
        return false;
    }
    return ::access(path.c_str(), X_OK) == 0;
}

// With the shell in between, a program that cannot be executed would show up
// as the shell's exit status 127, and a workspace that cannot be entered as
// the status of cd. Check both the way the shell and execvp will, so that
// such a failure is reported as a failed start, as SDL reports it when it
// starts the program itself.
bool findProgram(std::string const& program, std::string const& workspace) {
    struct stat info {};
    int error = 0;
    if (::stat(workspace.c_str(), &info) != 0)
        error = errno;
    else if (!S_ISDIR(info.st_mode))
        error = ENOTDIR;
    else if (::access(workspace.c_str(), X_OK) != 0)
        error = errno;
    if (error != 0) {
        SDL_SetError("%s: %s", workspace.c_str(), std::generic_category().message(error).c_str());
        return false;
    }

    if (program.empty()) {
        SDL_SetError("No program to start");
        return false;
    }
    if (program.find('/') != std::string::npos) {
        std::filesystem::path const candidate = std::filesystem::path(workspace) / program;
        if (executableFile(candidate.string())) return true;
        SDL_SetError("%s: %s", program.c_str(), std::generic_category().message(errno).c_str());
        return false;
    }
    char const* searchPath = SDL_getenv("PATH");
    std::string_view dirs = searchPath != nullptr ? searchPath : "/bin:/usr/bin";
    int firstError = ENOENT;
    while (true) {
        std::size_t const colon = dirs.find(':');
        std::string_view const dir = dirs.substr(0, colon);
        // An empty entry is the working directory, which will be the workspace.
        std::filesystem::path const base = std::filesystem::path(workspace) / dir;
        if (executableFile((base / program).string())) return true;
        if (errno == EACCES) firstError = EACCES;
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    SDL_SetError("%s: %s", program.c_str(), std::generic_category().message(firstError).c_str());
    return false;
}

#endif

} // namespace

Result run(std::vector<std::string> const& arguments, std::string const& workspace, Variables const* variables) {
    std::string const logPath = (std::filesystem::path(workspace) / "launcher-process.log").string();

    std::unique_ptr<SDL_IOStream, CloseIO> log(SDL_IOFromFile(logPath.c_str(), "ab"));
    if (!log) return {-1, "Cannot open launcher-process.log: " + sdlError()};

    Properties props;
    if (props.id == 0) return {-1, "Cannot start process: " + sdlError()};
#if SDL_VERSION_ATLEAST(3, 4, 0)
    SDL_SetStringProperty(props.id, SDL_PROP_PROCESS_CREATE_WORKING_DIRECTORY_STRING, workspace.c_str());
#endif
    SDL_SetNumberProperty(props.id, SDL_PROP_PROCESS_CREATE_STDOUT_NUMBER, SDL_PROCESS_STDIO_REDIRECT);
    SDL_SetPointerProperty(props.id, SDL_PROP_PROCESS_CREATE_STDOUT_POINTER, log.get());
    SDL_SetBooleanProperty(props.id, SDL_PROP_PROCESS_CREATE_STDERR_TO_STDOUT_BOOLEAN, true);

    std::unique_ptr<SDL_Environment, DestroyEnvironment> environment;
    if (variables != nullptr) {
        environment.reset(SDL_CreateEnvironment(true));
        if (!environment) return {-1, "Cannot prepare game environment: " + sdlError()};
        for (auto const& [name, value] : *variables) {
            if (!SDL_SetEnvironmentVariable(environment.get(), name.c_str(), value.c_str(), true))
                return {-1, "Cannot configure " + name + ": " + sdlError()};
        }
        SDL_SetPointerProperty(props.id, SDL_PROP_PROCESS_CREATE_ENVIRONMENT_POINTER, environment.get());
    }

    // The argument array is made last because the shell that stands in for
    // the working-directory property needs to know the child's environment.
    std::vector<char const*> argv;
#if !SDL_VERSION_ATLEAST(3, 4, 0)
    if (arguments.empty() || !findProgram(arguments.front(), workspace))
        return {-1, "Cannot start process: " + (arguments.empty() ? std::string("No program to start") : sdlError())};
    // A workspace that begins with '-' would be read by cd as an option or
    // as "the previous directory"; "./" keeps it a plain path.
    std::string const directory = workspace.front() == '-' ? "./" + workspace : workspace;
    SDL_Environment* const childEnvironment = environment ? environment.get() : SDL_GetEnvironment();
    char const* const oldPwd = SDL_GetEnvironmentVariable(childEnvironment, "OLDPWD");
    char const* const pwd = SDL_GetEnvironmentVariable(childEnvironment, "PWD");
    std::string const oldPwdValue = oldPwd != nullptr ? oldPwd : "";
    std::string const pwdValue = pwd != nullptr ? pwd : "";
    argv = {"/bin/sh",
            "-c",
            changeDirectoryScript,
            "sh",
            directory.c_str(),
            oldPwd != nullptr ? "1" : "0",
            oldPwdValue.c_str(),
            pwd != nullptr ? "1" : "0",
            pwdValue.c_str()};
#endif
    for (std::string const& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    SDL_SetPointerProperty(props.id, SDL_PROP_PROCESS_CREATE_ARGS_POINTER, static_cast<void*>(argv.data()));

    std::unique_ptr<SDL_Process, DestroyProcess> process(SDL_CreateProcessWithProperties(props.id));
    std::string const createError = process ? std::string() : sdlError();
    props.release();
    environment.reset();
    if (!process) return {-1, "Cannot start process: " + createError};

    int exitCode = -1;
    bool const waited = SDL_WaitProcess(process.get(), true, &exitCode);
    std::string const waitError = waited ? std::string() : sdlError();
    process.reset();
    log.reset();

    if (!waited) return {-1, "Cannot wait for process: " + waitError};
    if (exitCode != 0) return {exitCode, "Process exited with code " + std::to_string(exitCode) + ". See " + logPath};
    return {0, variables != nullptr ? "Game closed. Ready to play." : "Disc setup complete."};
}

} // namespace launcher::process_detail

namespace launcher {

Result run(std::vector<std::string> const& arguments, std::string const& workspace, Settings const* settings,
           std::string const& cheatFile) {
    if (settings == nullptr) return process_detail::run(arguments, workspace, nullptr);
    auto const environment = gameEnvironment(*settings, cheatFile);
    process_detail::Variables const variables(environment.begin(), environment.end());
    return process_detail::run(arguments, workspace, &variables);
}

} // namespace launcher
