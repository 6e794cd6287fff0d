/*
 * Checks where the pictures and documents folders are found, from HOME, XDG_CONFIG_HOME and the
 * user-dirs.dirs file. Each case builds a fresh home folder, sets both variables, writes the file
 * and compares the lookup with the expected paths. Where the case allows it, the installed
 * xdg-user-dir tool is asked the same question, so the expectations are themselves checked against
 * the desktop.
 */
#include "shell/known_folders.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "shell/support.h"
#include "support/oracle.h"

namespace shell {
namespace {

using shell_test::EnvGuard;
using shell_test::spit;
using shell_test::TempDir;
namespace fs = std::filesystem;

// What the desktop's own lookup prints for `name` (PICTURES, DOCUMENTS), without a final slash.
std::optional<std::string> xdg_user_dir(const fs::path& home, const std::optional<fs::path>& config,
                                        const char* name) {
    // An empty result means there is no answer to compare with, which the caller treats as the
    // tool being absent.
    if (!fs::exists("/usr/bin/xdg-user-dir")) return std::nullopt;
    // env -i empties the environment, so the tool sees just the variables named here and the
    // tester's own settings cannot leak in.
    std::string cmd = "env -i HOME='" + home.string() + "'";
    if (config) cmd += " XDG_CONFIG_HOME='" + config->string() + "'";
    cmd += std::string(" /usr/bin/xdg-user-dir ") + name;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '/')) out.pop_back();
    return out;
}

TEST(KnownFolders, ReadsUserDirsAsTheDesktopDoes) {
    enum class Config { default_place, own_place, relative };
    // One file and its expected folders. An absent file differs from an empty one: nothing is
    // written at all.
    struct Case {
        const char* what;
        std::optional<std::string> file;  // user-dirs.dirs; "~" stands for the home folder
        Config config;
        std::string pictures, documents;  // "~/…" in the home folder
        bool shell_agrees;                // the file is one xdg-user-dir reads the same way
    };
    // A line that cannot be used is skipped, so the usual folder stands: "Pics" is relative and
    // gives ~/Pictures, and the unquoted value gives ~/Documents. XDG_PICTURES_DIRS is another
    // name, although it begins with the right one.
    const Case cases[] = {
        {"no file: the usual folders", std::nullopt, Config::default_place, "~/Pictures",
         "~/Documents", false},
        {"as xdg-user-dirs-update writes it",
         "# This file is written by xdg-user-dirs-update\n"
         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         Config::default_place, "~/Bilder", "~/Dokumente", true},
        {"in $XDG_CONFIG_HOME",
         "XDG_PICTURES_DIR=\"$HOME/Fotos\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n",
         Config::own_place, "~/Fotos", "~/Papiere", true},
        {"a relative $XDG_CONFIG_HOME is ignored",
         "XDG_PICTURES_DIR=\"$HOME/Fotos\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n",
         Config::relative, "~/Fotos", "~/Papiere", false},
        {"absolute folders, the last line wins",
         "XDG_PICTURES_DIR=\"/srv/old\"\nXDG_PICTURES_DIR=\"/srv/photos\"\n"
         "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n",
         Config::default_place, "/srv/photos", "/srv/docs", true},
        {"escaped quotes and a space",
         "XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Shots\"\nXDG_DOCUMENTS_DIR=\"$HOME/Meine "
         "Dokumente\"\n",
         Config::default_place, "~/My \"Best\" Shots", "~/Meine Dokumente", true},
        {"turned off: the home folder itself",
         "XDG_PICTURES_DIR=\"$HOME/\"\nXDG_DOCUMENTS_DIR=\"$HOME/\"\n", Config::default_place, "~",
         "~", true},
        {"blanks around the sign",
         "  XDG_PICTURES_DIR =\t\"$HOME/P\"\n\tXDG_DOCUMENTS_DIR= \"$HOME/D\"\n",
         Config::default_place, "~/P", "~/D", false},
        {"comments, relative values and other names are skipped",
         "# XDG_PICTURES_DIR=\"$HOME/old\"\nXDG_PICTURES_DIR=\"Pics\"\n"
         "XDG_PICTURES_DIRS=\"$HOME/x\"\nXDG_DOCUMENTS_DIR=$HOME/unquoted\n",
         Config::default_place, "~/Pictures", "~/Documents", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        const fs::path home = t.path / "home";
        fs::create_directories(home);
        // Turns the table's short form into a real path: "~/Bilder" becomes home / "Bilder",
        // because substr(2) drops the "~/", and "/srv/photos" stays as it is. Joining with the
        // slash left in would replace home, since an absolute right side wins.
        auto in_home = [&](const std::string& s) {
            if (s == "~") return home;
            return s.rfind("~/", 0) == 0 ? home / s.substr(2) : fs::path(s);
        };
        // Both guards live to the end of the loop body, so the variables hold while the folders
        // are looked up.
        EnvGuard h("HOME", home.string());
        std::optional<fs::path> config;
        // The relative case keeps this default, because the file must lie where the lookup falls
        // back to once it ignores "conf".
        fs::path file_folder = home / ".config";
        if (c.config == Config::own_place) {
            config = t.path / "conf";
            file_folder = *config;
        }
        // Three outcomes: the relative "conf", the absolute folder for own_place, or the variable
        // left unset so that ~/.config applies.
        EnvGuard x("XDG_CONFIG_HOME", c.config == Config::relative
                                          ? std::optional<std::string>("conf")
                                      : config ? std::optional<std::string>(config->string())
                                               : std::nullopt);
        if (c.file) spit(file_folder / "user-dirs.dirs", *c.file);

        EXPECT_EQ(known_folder(KnownFolder::pictures), in_home(c.pictures));
        EXPECT_EQ(known_folder(KnownFolder::documents), in_home(c.documents));

        // Past this point the tool is the judge, so cases it reads differently, or that were not
        // matched with it, stop here.
        if (!c.shell_agrees) continue;
        const auto pictures = xdg_user_dir(home, config, "PICTURES");
        // The first answer also tells whether the tool is there; without one, the case rests on
        // the checks above.
        if (!test_support::oracle_present(pictures.has_value(), "xdg-user-dir (xdg-user-dirs)"))
            continue;
        // Compared as text: the helper has cut the final slash, so a folder set to "$HOME/"
        // matches plain home.
        EXPECT_EQ(*pictures, in_home(c.pictures).string());
        EXPECT_EQ(xdg_user_dir(home, config, "DOCUMENTS"), in_home(c.documents).string());
    }
}

TEST(KnownFolders, NoneWithoutAnAbsoluteHome) {
    // An unset HOME and a relative one are treated alike: no folder is returned, rather than a
    // path that depends on the working directory.
    for (std::optional<std::string> home :
         {std::optional<std::string>(), std::optional<std::string>("rel")}) {
        EnvGuard h("HOME", home);
        EXPECT_FALSE(known_folder(KnownFolder::pictures));
        EXPECT_FALSE(known_folder(KnownFolder::documents));
    }
}

}  // namespace
}  // namespace shell
