#pragma once
// The work of one model download job, run from start to end on the job's own thread.
#include <filesystem>
#include <string>
#include <vector>

#include "models/catalogue.h"
#include "models/jobs.h"
#include "shell/update/http_agent.h"

namespace models {

struct ModelDownloadRequest {
    std::string user_agent;
    std::filesystem::path models_folder;
    std::string base_url;
    Model model;  // an own copy of the catalogue model
    // The catalogue the model it needs is looked up in; empty: the built-in one.
    std::vector<Model> catalogue;
    bool allow_loopback = false;
    SharedJob job;
    JobEventSender job_events;
    OutcomeSender outcome;
    // Agent settings beyond the user agent; only tests change them (a test CA).
    shell::update::HttpAgentOptions agent_options;
};

// Fetches the model, then writes the job's final status, offers one job event and sends the
// outcome, in that order, so a task woken by either finds the final status.
void run_model_download_job(ModelDownloadRequest request);

}  // namespace models
