/*
 * Carries out the user and audit commands. A change to the users file is made on a copy in memory:
 * runUser checks the words and options, loads the file, edits one entry and saves once at the end,
 * so each refusal before that leaves the file as it was. Adding a user and changing a secret share
 * takeNewSecret. The audit command reads its file and reports how far the chain holds. Both
 * handlers are reached through the table at the end and return the exit status.
 */
#include "access/AuditChain.h"
#include "access/Secrets.h"
#include "access/UsersFile.h"
#include "cli/Commands.h"
#include "cli/SecretInput.h"
#include "presets/NativeFile.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace mivo::cli {
namespace {

// Splits at commas without trimming blanks. "Hall,,Bar" gives an empty name in the middle, which
// runUser refuses; a comma at the very end adds no name.
std::vector<std::string> splitRooms(const std::string& list) {
    std::vector<std::string> rooms;
    std::string room;
    std::istringstream in(list);
    while (std::getline(in, room, ',')) {
        rooms.push_back(room);
    }
    return rooms;
}

// An entry without rooms stands for all of them, so the list is never shown blank. Otherwise the
// names are joined as --rooms takes them: Hall and Bar give "Hall,Bar".
std::string roomsText(const UserEntry& u) {
    if (u.rooms.empty()) {
        return "all rooms";
    }
    std::string text;
    for (const std::string& r : u.rooms) {
        text += (text.empty() ? "" : ",") + r;
    }
    return text;
}

// Asks for the new secret of `user`, checks it against the role's rule and keeps its hash.
bool takeNewSecret(UserEntry& user, std::ostream& err) {
    const std::string word(secretWord(user.role));
    std::string problem;
    auto secret = readNewSecret(std::cin, err, word, problem);
    if (!secret) {
        err << "mivo-cli: " << problem << "; nothing was changed\n";
        return false;
    }
    if (const std::string rule = secretRuleProblem(user.role, *secret); !rule.empty()) {
        // Once a secret has been read, each way out passes through forgetSecret, this refusal
        // included.
        forgetSecret(*secret);
        err << "mivo-cli: " << rule << "; nothing was changed\n";
        return false;
    }
    const auto hash = hashSecret(*secret);
    // Done before the hash is looked at, so a failed hash cannot skip it.
    forgetSecret(*secret);
    if (!hash) {
        err << "mivo-cli: the " << word
            << " could not be hashed (out of memory); nothing was "
               "changed\n";
        return false;
    }
    // The entry is touched here alone, after the last check, so a refused secret leaves an
    // existing user's old hash in place.
    user.hash = *hash;
    return true;
}

int runUser(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto& words = args.positional;
    if (words.empty()) {
        return usageError(args, err, "user needs add, passwd, remove or list");
    }
    const std::string& action = words[0];
    const bool named = action == "add" || action == "passwd" || action == "remove";
    if (!named && action != "list") {
        return usageError(args, err, "unknown user action '" + action + "'");
    }
    // The count includes the action itself: "add anna" is two words, "list" is one.
    if (words.size() != (named ? 2u : 1u)) {
        return usageError(args, err,
                          named ? "user " + action + " takes one user NAME"
                                : "user list takes no NAME");
    }
    const auto usersOption = args.option("--users");
    if (!usersOption) {
        return usageError(args, err, "user needs --users FILE");
    }
    // Refused rather than ignored, so nobody believes that "user passwd" with --role has changed
    // the role.
    if ((args.option("--role") || args.option("--rooms")) && action != "add") {
        return usageError(args, err, "--role and --rooms go with user add");
    }
    const std::filesystem::path file = native::pathFromUtf8(*usersOption);
    std::string error;
    // A missing file counts as an empty one for add alone, so the first user can be added before
    // the file exists; the other actions report it.
    auto users = loadUsersFile(file, error, /*missingIsEmpty=*/action == "add");
    if (!users) {
        err << "mivo-cli: " << error << '\n';
        return kExitFailure;
    }
    if (action == "list") {
        for (const UserEntry& u : users->users) {
            out << u.name << '\t' << roleName(u.role) << '\t' << roomsText(u) << '\n';
        }
        return kExitOk;
    }
    const std::string& name = words[1];
    if (const std::string problem = userNameProblem(name); !problem.empty()) {
        return usageError(args, err, problem);
    }
    // Points into the users vector, so it must not be used after the vector grows. The add branch
    // goes on to push_back only when this is null.
    UserEntry* existing = users->find(name);
    if (action == "add") {
        if (existing != nullptr) {
            err << "mivo-cli: user '" << name << "' is already in " << native::utf8Name(file)
                << ": 'user passwd' changes a secret\n";
            return kExitFailure;
        }
        const auto roleText = args.option("--role");
        if (!roleText) {
            return usageError(args, err, "user add needs --role");
        }
        const auto role = parseRole(*roleText);
        if (!role) {
            return usageError(args, err, "--role takes viewer, staff, manager or installer");
        }
        // The hash is still empty here; takeNewSecret must succeed before the entry joins the
        // list.
        UserEntry user{name, *role, {}, {}};
        if (const auto rooms = args.option("--rooms")) {
            user.rooms = splitRooms(*rooms);
            for (const std::string& r : user.rooms) {
                if (r.empty()) {
                    return usageError(args, err, "--rooms names each room, separated by commas");
                }
            }
        }
        // Asked for after the name, role and rooms have passed, so a mistake in the options shows
        // up before anyone types a secret.
        if (!takeNewSecret(user, err)) {
            return kExitFailure;
        }
        users->users.push_back(std::move(user));
    } else if (existing == nullptr) {
        err << "mivo-cli: no user '" << name << "' in " << native::utf8Name(file) << '\n';
        return kExitFailure;
    } else if (action == "passwd") {
        if (!takeNewSecret(*existing, err)) {
            return kExitFailure;
        }
    } else {
        // The pointer's distance from the start of the vector is the index: for the third user it
        // is 2, and begin() + 2 is erased.
        users->users.erase(users->users.begin() + (existing - users->users.data()));
    }
    // The one save for add, passwd and remove; list has returned before this. The success line is
    // printed after it, so it never announces a change that was not saved.
    if (!saveUsersFile(file, *users, error)) {
        err << "mivo-cli: " << error << "; nothing was changed\n";
        return kExitFailure;
    }
    const char* done = action == "add"      ? "added"
                       : action == "passwd" ? "has a new secret"
                                            : "removed";
    out << "user " << name << ' ' << done << '\n';
    return kExitOk;
}

int runAudit(const CliArgs& args, std::ostream& out, std::ostream& err) {
    const auto& words = args.positional;
    if (words.size() != 2 || words[0] != "verify") {
        return usageError(args, err, "audit takes verify FILE");
    }
    const std::filesystem::path file = native::pathFromUtf8(words[1]);
    const std::string shown = native::utf8Name(file);
    std::error_code openError;
    // Opened first just to learn why a file cannot be opened, since openError can be put into
    // words and a stream gives no such reason. The handle is closed again and the chain is read
    // through a stream.
    std::FILE* f = native::openForReading(file, openError);
    if (f == nullptr) {
        err << "mivo-cli: " << shown << ": " << native::reasonText(openError) << '\n';
        return kExitFailure;
    }
    std::fclose(f);
    // Binary, so that no line ending is converted on the way to the check.
    std::ifstream in(file, std::ios::binary);
    const AuditVerdict verdict = verifyAuditChain(in);
    // Looked at before the verdict: a read error ends the input early, and the verdict would then
    // speak for just the part that was read.
    if (in.bad()) {
        err << "mivo-cli: " << shown << ": could not be read\n";
        return kExitFailure;
    }
    if (verdict.kind == AuditVerdict::Kind::Broken) {
        err << "mivo-cli: " << shown << ':' << verdict.line
            << ": the chain breaks here: " << verdict.reason << '\n';
        // The count goes to out and the break to err, so a script still gets the number of good
        // entries along with the failure status.
        out << verdict.entries << " entries hold before line " << verdict.line << '\n';
        return kExitFailure;
    }
    if (verdict.lastLineCut) {
        err << "mivo-cli: " << shown << ':' << verdict.entries + 1
            << ": the last line is cut short (an entry whose writing did not finish, as after a "
               "crash); it is not counted\n";
    }
    out << verdict.entries << " entries, the chain holds\n";
    return kExitOk;
}

} // namespace

const std::vector<Command>& accessCommands() {
    // Built on the first call and kept until the program ends, because allCommands stores pointers
    // to these entries.
    static const std::vector<Command> commands = {
        {"user",
         "user add|passwd|remove|list [NAME] --users FILE [--role viewer|staff|manager|installer] "
         "[--rooms ROOM,...]",
         {"--users", "--role", "--rooms"},
         runUser,
         "the venue server's users file: add a user with a role (and the rooms they may reach; "
         "all when not given), give one a new PIN or password, remove one, or list them. The "
         "PIN (4 digits or more) or an installer's password (10 characters or more) is asked "
         "twice without echo, or read as one line from standard input when that is no "
         "terminal; only its Argon2id hash is kept"},
        {"audit",
         "audit verify FILE",
         {},
         runAudit,
         "checks that the venue server's audit trail (audit.jsonl) is whole: exit 0 with the "
         "count of entries when every line follows the one before it, 1 naming the first line "
         "that does not; a last line cut short is reported, not counted"},
    };
    return commands;
}

} // namespace mivo::cli
