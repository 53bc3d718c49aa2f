#pragma once
// A program of our own started with pipes to its standard input and output (its standard error
// is ours): the language server's preview windows. The program is named by its full path and
// started directly, never through a shell, so no argument is read as anything but itself.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qvlc::platform {

class ChildProcess {
public:
    // Starts the program; std::runtime_error with the system's reason when it cannot.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    // Ends it (End) and lets go of its pipes: the thread that reads must have finished.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes bytes to its input; false once it no longer reads (it ended or closed it).
    bool Write(const std::string& bytes);
    // The next line of its output without the "\n" (blocks); none at the end of its output.
    // One thread reads, any other may write.
    std::optional<std::string> ReadLine();
    // Closes its input: a program that reads it to the end takes that as the sign to end.
    void CloseInput();
    // Closes its input, gives it a moment to end on its own, then ends it. A reader of its output
    // sees the end of it afterwards. Idempotent.
    void End();

private:
    // Reads what output there is (blocks until some comes); 0 at its end.
    size_t ReadSome(char* into, size_t size);

    struct Handles;
    std::unique_ptr<Handles> handles_;
    std::string buffer_;  // output read past the last line given
};

}  // namespace qvlc::platform
