/*
 * Turns the shared options into loaded plug-ins and a linked object. AddTo binds the options to
 * this struct's fields, so the command line must be parsed before the other methods read them.
 * OpenLinked joins the steps: session, object, the playback options due before the link, the link
 * itself, then the rest.
 */
#include "GlobalOptions.h"

#include <cstdio>

#include "PlaybackOptions.h"
#include "platform/Text.h"

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "korvane: %s\n", message.c_str());
    return code;
}

void GlobalOptions::AddTo(CLI::App& app) {
    app.add_option("--plugins", pluginDir, "Folder of plug-in files (default: 'plugins' beside the program)");
    app.add_flag("--quiet", quiet, "No dialogs and no progress output");
    app.add_option("--verbose", verbose, "Log level of the plug-in's log lines (0 to 5)")->check(CLI::Range(0, 5));
    app.add_option("--importer-options", importerOptions,
                   "Options of the importer for an extension, EXT:TEXT (e.g. obj:up=y;scale=0.01); repeatable")
        ->check(CLI::Validator(
            [](std::string& entry) {
                // Without "EXT:" the text was taken as an extension and the options went nowhere.
                const size_t colon = entry.find(':');
                // CLI11 takes an empty string from a validator as success. "obj:" passes with
                // empty options text, while ":up=y" is refused.
                return colon == 0 || colon == std::string::npos
                           ? "wants EXT:TEXT (e.g. obj:up=z), got '" + entry + "'"
                           : std::string();
            },
            "EXT:TEXT"));
}

std::unique_ptr<HostSession> GlobalOptions::OpenSession() const {
    auto session = std::make_unique<HostSession>(pluginDir, quiet);
    PrintLoadFailures(session->Plugins(), "korvane");
    return session;
}

std::unique_ptr<KorvaneLink> GlobalOptions::CreateObject() const {
    std::string error;
    auto link = KorvaneLink::Create(error);
    if (!link) {
        Fail(kExitFailure, error + " (plug-in folder: " + PluginFolder(pluginDir) + ")");
        return nullptr;
    }
    for (const std::string& entry : importerOptions) {
        // Only the first colon splits, so "obj:a:b" gives the extension "obj" and the text "a:b".
        const size_t colon = entry.find(':');
        link->State().SetImporterOptions(platform::Utf8ToWide(entry.substr(0, colon)),
                                         platform::Utf8ToWide(colon == std::string::npos ? "" : entry.substr(colon + 1)));
    }
    if (verbose >= 0) link->Fn().Verbose(verbose);
    return link;
}

std::optional<LinkedObject> GlobalOptions::OpenLinked(const std::string& name, const PlaybackOptions& playback,
                                                      int& code) const {
    // Braced initialisers run left to right, so the plug-ins are loaded before the object is
    // created. Destruction runs the other way, so the link goes before its session.
    LinkedObject linked{OpenSession(), CreateObject()};
    // Failure is assumed until the end; only refused playback options change it to the usage code.
    code = kExitFailure;
    if (!linked.link) return std::nullopt;
    std::string error;
    playback.ApplyBeforeLink(*linked.link);
    if (!linked.link->Link(platform::Utf8ToWide(name), error)) {
        Fail(kExitFailure, error);
        return std::nullopt;
    }
    if (!playback.ApplyTo(*linked.link, error)) {
        code = Fail(kExitUsage, error);
        return std::nullopt;
    }
    code = kExitOk;
    return linked;
}
