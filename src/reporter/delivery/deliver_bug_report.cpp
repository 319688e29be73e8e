/*
 * Uploads one finished bug report to a bug tracker over HTTP, either on the calling thread or on a
 * thread started for it. DeliverBugReport hands the request to a TDelivery, whose Run expands the
 * mail subject and body and copies the report file and the dump into a temporary folder.
 * PrepareAttachments then turns the attachment list into three parallel arrays for the upload.
 * When the upload succeeds, Run marks the report as sent through the request's callback and may
 * delete the saved report and dump. TDelivery keeps references to the request and its settings, so
 * both must outlive Run.
 */
#include "reporter/delivery/deliver_bug_report.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "reporter/delivery/attachment_folder.h"
#include "reporter/delivery/http_options.h"
#include "reporter/delivery/paths.h"
#include "reporter/delivery/report_text.h"
#include "reporter/report/file/bug_report_file.h"
#include "reporter/settings/attachment_list.h"
#include "reporter/settings/field_list.h"

namespace Reporter::Delivery {
namespace {

// Builds the path from UTF-8 through std::u8string, so that non-ASCII names are not read in the
// narrow code page.
std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A leading slash or backslash, or a colon as second character (as in a drive letter), counts as
// absolute; anything else is taken relative to the program's folder.
bool IsAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
         (path.size() > 1 && path[1] == ':');
}

// The error is ignored and existence is tested instead, so a folder that was already there counts
// as made.
bool MakeFolders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(FsPath(folder), error);
  return Platform::DirectoryExists(folder);
}

// Milliseconds of the steady clock, cut to 32 bits; used only as a prefix that makes a second file
// name differ from a first one that could not be written.
std::string TickCount() {
  const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return std::to_string(static_cast<std::uint32_t>(ticks.count()));
}

// The sender: MailFrom, else the first recipient's address part behind the product's name.
std::string Sender(const std::string& mailFrom, const std::string& mailAddr) {
  if (!mailFrom.empty()) return mailFrom;
  if (mailAddr.empty()) return {};
  // Only the text before the first ',' or ';' is kept. From "Name <x>; y" the angle-bracketed part
  // "<x>" is kept as it is, while a bare "x" is wrapped as "<x>".
  std::string first = mailAddr.substr(0, mailAddr.find_first_of(",;"));
  const auto open = first.find('<');
  return "Exvora " + (open != std::string::npos ? first.substr(open) : "<" + first + ">");
}

// The three vectors are filled together, so one index names a file, the name it is sent as, and
// its form field.
struct TAttachmentArrays {
  std::vector<std::string> files, sendAs, fields;
};

class TDelivery {
 public:
  explicit TDelivery(TDeliveryRequest& request) : request_(request), settings_(*request.settings) {}

  bool Run();

 private:
  void AttachBugReportFile(Settings::IAttachmentList& list);
  void AttachDumpFile(Settings::IAttachmentList& list);
  void PrepareAttachments(Settings::IAttachmentList& list, TAttachmentArrays& arrays);

  // Run writes errorDetails back into this request, so the caller's request object sees it.
  TDeliveryRequest& request_;
  Settings::IReporterSettings& settings_;
  // The saved report that may be deleted after a successful upload, and only when deleteSaved_ is
  // still set at that point.
  std::string savedFile_;
  bool deleteSaved_ = false;
  // Set by AttachBugReportFile so that AttachDumpFile puts its copy in the same folder.
  std::string attachmentFolder_;
};

void TDelivery::AttachBugReportFile(Settings::IAttachmentList& list) {
  const std::string configured = settings_.GetBugReportFile();
  savedFile_ = request_.savedReportFile;
  if (savedFile_.empty()) {
    savedFile_ = Report::ResolveReportPath(configured);
    // Only a bare configured name, one without a backslash, falls back to the program's folder
    // under the user's application data.
    if (!Platform::FileExists(savedFile_) && configured.find('\\') == std::string::npos) {
      const auto appData = Platform::KnownFolderPath(Platform::KnownFolder::UserAppData);
      if (appData) savedFile_ = JoinPath(JoinPath(*appData, ProgramStem()), FileNameOf(savedFile_));
    }
  }
  std::string folder = request_.temporaryFolder;
  if (folder.empty()) {
    folder = ReporterTemporaryFolder();
  } else if (!MakeFolders(folder)) {
    folder.clear();
  }
  if (folder.empty()) return;
  attachmentFolder_ = folder;
  std::string copy = JoinPath(folder, FileNameOf(savedFile_));

  // The copy is always a file of its own: whatever had its name goes first. Usually nothing
  // has; something that will not go makes the new copy fail, which is handled below.
  (void)Platform::DeleteOneFile(copy);
  bool writeFresh = true;
  if (settings_.GetAttachBugReportFile() && Report::CopyBugReportFile(savedFile_, copy)) {
    deleteSaved_ = settings_.GetDeleteBugReportFile();
    // A report saved earlier is current, so its copy is enough; an unsaved one may differ from the
    // text being sent and is written fresh.
    writeFresh = !request_.reportWasSaved;
  }
  if (writeFresh) {
    (void)Platform::DeleteOneFile(copy);
    bool written = Report::SaveNewBugReportFile(copy, request_.bugReport);
    if (!written) {
      // A name the first write could not use, for instance one held by a file that would not
      // delete, gets the tick-count prefix, so the second try writes a different file.
      copy = JoinPath(folder, TickCount() + FileNameOf(copy));
      written = Report::SaveNewBugReportFile(copy, request_.bugReport);
      // A part that stays is never attached; the first start after this process removes it.
      if (!written) (void)Platform::DeleteOneFile(copy);
    }
    if (!request_.reportWasSaved && request_.markNotSaved) request_.markNotSaved();
  }
  if (Platform::FileExists(copy)) {
    list.Add(copy, settings_.GetBugReportSendAs(), settings_.GetBugReportZip(), "BugReport");
  } else {
    // Nothing was attached, so the saved file is kept even when its deletion is switched on.
    deleteSaved_ = false;
  }
}

// The dump goes as a copy too, so that the saved one can be deleted while the upload runs.
void TDelivery::AttachDumpFile(Settings::IAttachmentList& list) {
  // Attaches nothing when no dump was written; the name it is sent as is the dump's own file name.
  if (request_.dumpFile.empty()) return;
  if (attachmentFolder_.empty()) {
    attachmentFolder_ = request_.temporaryFolder.empty()        ? ReporterTemporaryFolder()
                        : MakeFolders(request_.temporaryFolder) ? request_.temporaryFolder
                                                                : std::string();
  }
  if (attachmentFolder_.empty()) return;
  const std::string name = FileNameOf(request_.dumpFile);
  const std::string copy = JoinPath(attachmentFolder_, name);
  (void)Platform::DeleteOneFile(copy);  // as for the report's copy
  if (Report::CopyBugReportFile(request_.dumpFile, copy)) list.Add(copy, name, "", "BugReportDump");
}

void TDelivery::PrepareAttachments(Settings::IAttachmentList& list, TAttachmentArrays& arrays) {
  const std::string programFolder = Platform::ExecutableDirectory();
  for (int i = 0; i < list.GetItemCount(); ++i) {
    const auto item = list.GetItem(i);
    if (!item) continue;
    std::string file = item->originalFile;
    // Relative names are resolved against the executable's folder; files that do not exist are
    // dropped here, so the upload gets only existing files.
    if (!IsAbsolute(file)) file = JoinPath(programFolder, file);
    if (!Platform::FileExists(file)) continue;
    // No zip writer is built in: an entry meant for an archive goes as it is.
    arrays.files.push_back(file);
    arrays.sendAs.push_back(item->sendAsFileName);
    arrays.fields.push_back(item->fieldName);
  }
}

bool TDelivery::Run() {
  const std::string& report = request_.bugReport;
  std::string subject = settings_.GetMailSubject();
  std::string body = settings_.GetMailBody();
  const std::string mailAddr = settings_.GetMailAddr();
  const std::string mailFrom = settings_.GetMailFrom();

  const TReportValues& values = request_.values;
  // When the caller gave no error details, they are taken from the report's "error details"
  // section before the placeholders are expanded.
  if (request_.errorDetails.empty())
    request_.errorDetails = FindReportSection(report, "error details");
  subject = Settings::ExpandPlaceholders(subject, settings_.Module(), values.exceptClass,
                                         request_.errorDetails, report, values.exceptMsg);
  body = Settings::ExpandPlaceholders(body, settings_.Module(), values.exceptClass,
                                      request_.errorDetails, report, values.exceptMsg);
  const std::string sender = Sender(mailFrom, mailAddr);

  const bool tracker = settings_.GetUploadToFogBugz();
  Settings::TAttachmentList attachments;
  TAttachmentArrays arrays;
  // The progress box keeps its areas whether or not it is shown.
  std::shared_ptr<UI::IProgressAlert> progress =
      request_.progress
          ? request_.progress
          : UI::CreateProgressAlert(settings_.GetSendBoxTitle(), Platform::MainModule(), "");
  if (tracker) {
    if (settings_.GetAttachBugReport()) AttachBugReportFile(attachments);
    AttachDumpFile(attachments);
    if (const auto extra = settings_.GetAdditionalAttachments()) {
      for (int i = 0; i < extra->GetItemCount(); ++i) {
        if (const auto item = extra->GetItem(i)) {
          attachments.Add(item->originalFile, item->sendAsFileName, item->zipFile, item->fieldName);
        }
      }
    }
    PrepareAttachments(attachments, arrays);
    // Each stage gets the same weight of 100. The attachment stage is added only when a file
    // remains, giving three or four areas.
    progress->AddArea(settings_.GetPrepareAttachMsg(), 100);
    progress->AddArea(settings_.GetConnectMsg(), 100);
    if (!arrays.files.empty()) progress->AddArea(settings_.GetSendAttachMsg(), 100);
    progress->AddArea(settings_.GetSendFinalizeMsg(), 100);
    if (!request_.hidden || settings_.GetAutoSendPrgrBox())
      progress->Show(Platform::WindowHandle{}, !request_.hidden);
  }

  std::shared_ptr<Settings::IFieldList> fields;
  // The configured field list is cloned, so setting the mail fields below never changes the
  // settings' own list.
  if (const auto own = settings_.GetAdditionalFields()) fields = own->Clone();
  if (!fields) {
    auto fresh = std::make_shared<Settings::TFieldList>();
    fresh->AcceptData();
    fields = fresh;
  }
  fields->SetContent("MailFrom", sender);
  fields->SetContent("MailSubject", subject);
  fields->SetContent("MailBody", body);
  fields->SetContent("MailAddr", mailAddr);

  bool delivered = false;
  std::string server = settings_.GetHttpServer();
  // Nothing is uploaded without the tracker setting and a server. In that case delivered stays
  // false, but the progress box is still closed.
  if (tracker && !server.empty()) {
    if (server.back() == '/') server.pop_back();
    SetCheckCertificates(settings_.GetHttpCheckCertificate());
    TWinHttpParams params;
    params.url = server;
    params.ssl = settings_.GetHttpSsl();
    params.port = static_cast<std::uint16_t>(settings_.GetHttpPort());
    params.httpAuthUser = settings_.GetHttpAccount();
    params.httpAuthPassword = settings_.GetHttpPassword();
    params.bugTrackerUser = settings_.GetBugTrackerAccount();
    params.bugTrackerPassword = settings_.GetBugTrackerPassword();
    params.settings = &settings_;
    params.pa = progress.get();
    params.connectTimeoutMs = request_.connectTimeoutMs;
    params.receiveTimeoutMs = request_.receiveTimeoutMs;
    // A deployment may shorten or lengthen the upload, never leave it unbounded.
    const std::int32_t timeLimit = settings_.GetHttpTimeout();
    params.timeLimitMs =
        timeLimit > 0 ? static_cast<std::uint32_t>(timeLimit) : kDefaultUploadTimeLimitMs;
    params.sessionFactory = request_.sessionFactory;
    TWinHttp http(std::move(params));
    delivered = http.UploadBugToFogBugz(
        settings_.GetBugTrackerTitle(), settings_.GetBugTrackerDescription(),
        settings_.GetBugTrackerProject(), settings_.GetBugTrackerArea(),
        settings_.GetBugTrackerAssignTo(), values.version, values.computerName, sender,
        values.callstackCrc, *fields, arrays.files, arrays.sendAs, arrays.fields);
  }
  progress->Close();

  if (delivered) {
    if (request_.markSent) request_.markSent();
    if (deleteSaved_) {
      // A file that will not go is kept, as if its deletion had been switched off.
      (void)Platform::SetNormalAttributes(savedFile_);
      (void)Platform::DeleteOneFile(savedFile_);
      // The dump is deleted only together with the saved report, that is, only when the report's
      // copy was attached and its deletion is switched on.
      if (!request_.dumpFile.empty()) {
        (void)Platform::SetNormalAttributes(request_.dumpFile);
        (void)Platform::DeleteOneFile(request_.dumpFile);
      }
    }
  }
  return delivered;
}

}  // namespace

bool DeliverBugReport(TDeliveryRequest request, std::thread* sendThread) {
  // An empty report or missing settings sends nothing and returns false.
  if (request.bugReport.empty() || !request.settings) return false;
  if (request.mayUseThread && !request.background) {
    // Set before the lambda copies the request, so the thread's copy runs as a background
    // delivery.
    request.background = true;
    try {
      std::thread thread([request]() mutable { TDelivery(request).Run(); });
      if (sendThread != nullptr) {
        *sendThread = std::move(thread);
      } else {
        thread.detach();
      }
      // When a thread is started, true means only that the upload has begun, not that it
      // succeeded.
      return true;
    } catch (const std::system_error&) {
      // No thread: send on this one.
      request.background = false;
    }
  }
  // Runs on the calling thread, either because no thread was asked for or because starting one
  // failed; the result is the upload's own.
  return TDelivery(request).Run();
}

}  // namespace Reporter::Delivery
