<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>LocalizedStrings</name>
    <message>
        <source>IDS_CLI_USAGE</source>
        <translation>Usage: reelvane-cli probe [--json] [--quiet] FILE...
       reelvane-cli convert --output DIR [OPTIONS] FILE|FOLDER...
       reelvane-cli check [--output DIR] [--thorough] [--json] CARD...
       reelvane-cli probe|convert|check ... --files-from LIST [--null]
       reelvane-cli help | -h | --help | -v | --version
Try 'reelvane-cli --help' for more information.</translation>
    </message>
    <message>
        <source>IDS_CLI_HELP</source>
        <translation>Usage: reelvane-cli probe [--json] [--quiet] FILE...
       reelvane-cli convert --output DIR [OPTIONS] FILE|FOLDER...
       reelvane-cli check [--output DIR] [--thorough] [--json] CARD...
       reelvane-cli probe|convert|check ... --files-from LIST [--null]
       reelvane-cli help | -h | --help | -v | --version

Converts HEVC (H.265) movies into H.264 MP4 files with the engine of the
Reelvane window: the same probe, output names, encoder command line and checks.

Commands:
  probe FILE...          Show for each file what the window's row would show:
                         name, duration, audio, video, frame size, resolution id,
                         default resolution and choices; or why it is refused.
  convert FILE...        Convert the files into the output folder, one after
                         another or several at once (--jobs). A folder or card
                         stands for its MP4 and MOV files, in name order. A
                         file with a checked output already is not converted
                         again: "already converted: OUTPUT".
  check CARD...          For every clip, read now: "converted: OUTPUT", "not
                         converted", "output missing: OUTPUT", "output changed:
                         OUTPUT", "salvaged: OUTPUT", "source changed: OUTPUT"
                         or why it cannot be read; exit status 0 only when every
                         clip is converted. An output counts by its content:
                         its tags name the clip, it holds every stream kept from
                         the clip, each as long as the clip's, and it decodes
                         without an error (once; unchanged files are not read).

Options:
      --json             Print one JSON object per line on standard output:
                         probe: one per file; convert: one per event (accepted,
                         refused, progress, result, summary), each with "event",
                         and "code" beside the translated "reason".
  -q, --quiet            No progress lines and no notices: only the results
                         (or the JSON events) and errors.
      --files-from LIST  Take the files from LIST as well, one path a line;
                         - reads standard input (questions then take their
                         defaults, as without a terminal).
      --null             The names in LIST end in NUL bytes (find -print0).
  -o, --output DIR       convert: the output folder. It must exist, be writable,
                         and lie neither on a memory card nor on a FAT drive.
                         check: the folder the outputs are looked for in
                         (default: wherever this machine converted them).
      --thorough         check: decode every output again in full (one per
                         core) and read every clip whole against the hash
                         recorded when it was converted.
      --again            convert: convert also files converted before.
      --layout LAYOUT    convert: flat (every output in the folder, default),
                         per-card (a folder per card) or mirror (a folder per
                         card with the card's own folders).
  -p, --profile NAME     Pro, HQ or Normal, or an internal profile name
                         (default: HQ, as a new row in the window).
  -r, --resolution WxH   Output frame size for every file, e.g. 1920x1080; even
                         numbers from 64 to 8192 (default: each file's default
                         size, as probe shows it).
      --on-conflict ANSWER
                         When an output name is taken: cancel, duplicate, skip or
                         replace. Without it a terminal asks; otherwise: cancel.
      --on-error ANSWER  When the encoder reports an error: stop or skip.
                         Without it a terminal asks; otherwise: stop.
      --damaged ANSWER   When a source is damaged (the decoder reports errors):
                         salvage (convert it as far as it decodes), skip, stop
                         or ask. Without it a terminal asks; otherwise: skip.
  -j, --jobs N|auto      convert: N files at once, each by its own encoder
                         (1 to 16; default 1). auto: a quarter of the cores
                         to begin with, then more while that makes the run
                         faster and the memory holds them (shown). Results
                         are still listed in the order given.
      --priority PRIORITY
                         convert: low (below other work, default) or normal:
                         the encoders' CPU and disk priority.
      --no-metadata      convert: leave out the source's metadata (recording
                         date, place, camera, title) and give the output the
                         time of its conversion. Default: both kept (setting
                         metadata/keep).
  -h, --help             Show this help.
  -v, --version          Show the version.

Progress and questions go to standard error, results to standard output.
Ctrl+C or SIGTERM stops a run: the encoders end and their partial outputs are deleted.

Exit status: 0 every file converted (probe: accepted); 1 a file was refused,
skipped or failed, or the run was stopped; 2 usage error; 130 after Ctrl+C
(SIGINT), 143 after SIGTERM, 129 after SIGHUP.
</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_NULL_WITHOUT_LIST</source>
        <translation>option --null needs --files-from LIST</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_LIST_UNREADABLE</source>
        <translation>cannot read the list of files %1: %2</translation>
    </message>
    <message>
        <source>IDS_CLI_STANDARD_INPUT</source>
        <translation>standard input</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_UNKNOWN_COMMAND</source>
        <translation>unknown command: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_NO_COMMAND</source>
        <translation>no command given (probe, convert or check)</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_UNKNOWN_OPTION</source>
        <translation>unknown option: %1 (a file of that name: write ./%1, or put -- before the file names)</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_MISSING_VALUE</source>
        <translation>option %1 needs a value</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_NO_VALUE</source>
        <translation>option %1 takes no value</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_OPTION_NOT_FOR</source>
        <translation>option %1 does not belong to the %2 command</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_NO_OUTPUT</source>
        <translation>convert needs an output folder: --output DIR</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_NO_FILES</source>
        <translation>no files given</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_PROFILE</source>
        <translation>unknown profile: %1 (use Pro, HQ, Normal or "%2")</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_RESOLUTION</source>
        <translation>malformed resolution: %1 (use WIDTHxHEIGHT with even numbers from 64 to 8192, e.g. 1920x1080)</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_JOBS</source>
        <translation>invalid value for --jobs: %1 (allowed: a number from 1 to %2, or auto)</translation>
    </message>
    <message>
        <source>IDS_CLI_JOBS_AUTO</source>
        <translation>converting %1 files at once to begin with, then more while that makes the run faster and the memory holds them (%2 cores, %3 MB of memory available)</translation>
    </message>
    <message>
        <source>IDS_CLI_JOBS_AUTO_MORE</source>
        <translation>converting %1 files at once (more made the run faster: %2 Mpixel/s)</translation>
    </message>
    <message>
        <source>IDS_CLI_JOBS_AUTO_FEWER</source>
        <translation>converting %1 files at once (more did not make the run faster: %2 Mpixel/s)</translation>
    </message>
    <message>
        <source>IDS_CLI_JOBS_WAIT_MEMORY</source>
        <translation>%1 waits until enough memory is free for its encoder</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_ANSWER</source>
        <translation>invalid value for %1: %2 (use %3)</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_OUTPUT_MISSING</source>
        <translation>the output folder does not exist: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_OUTPUT_NOT_FOLDER</source>
        <translation>the output folder is not a folder: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_OUTPUT_NOT_WRITABLE</source>
        <translation>the output folder is not writable: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_HEVC</source>
        <translation>not an HEVC (H.265) movie (video: %1)</translation>
    </message>
    <message>
        <source>IDS_CLI_NO_VIDEO</source>
        <translation>no video stream found: not a movie</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_EXAMINED</source>
        <translation>not added: the memory-card question was answered with Cancel</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_EXAMINED_SIGNAL</source>
        <translation>not examined: stopped by a signal</translation>
    </message>
    <message>
        <source>IDS_CLI_REFUSED</source>
        <translation>refused: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CONVERTED</source>
        <translation>converted: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_SKIPPED_EXISTS</source>
        <translation>skipped: the output name is taken</translation>
    </message>
    <message>
        <source>IDS_CLI_CANCELLED_EXISTS</source>
        <translation>not converted: the output name is taken and the run was cancelled</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_ENCODER</source>
        <translation>failed: the encoder reported an error</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_SOURCE</source>
        <translation>failed: the source file is gone</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_DISKFULL</source>
        <translation>failed: the output drive is full</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_LENGTH</source>
        <translation>failed: the movie's length is unknown</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_ENCODER_MISSING</source>
        <translation>failed: the encoder could not be started</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_FOLDER_GONE</source>
        <translation>failed: the output folder is gone</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_UNVERIFIED</source>
        <translation>failed: the output did not pass its check</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_NOT_PLACED</source>
        <translation>failed: the output could not be given its name</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_DETAIL</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>IDS_CLI_INTERRUPTED_FILE</source>
        <translation>stopped: the partial output was deleted</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_CONVERTED</source>
        <translation>not converted</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_CONVERTED_CANCEL</source>
        <translation>not converted: the run was cancelled at a taken name</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_CONVERTED_STOP</source>
        <translation>not converted: the run was stopped</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_CONVERTED_SIGNAL</source>
        <translation>not converted: stopped by a signal</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_CONVERTED_FOLDER_GONE</source>
        <translation>not converted: the output folder is gone</translation>
    </message>
    <message>
        <source>IDS_CLI_TIME_NOT_KEPT</source>
        <translation>%1 has the time of its conversion, not the modification time of its source (%2)</translation>
    </message>
    <message>
        <source>IDS_CLI_TIME_LEFT</source>
        <translation>%1 left</translation>
    </message>
    <message>
        <source>IDS_CLI_SUMMARY</source>
        <translation>%1 of %2 files converted, %3 skipped, %4 failed, %5 refused, %6 not started</translation>
    </message>
    <message>
        <source>IDS_CLI_SUMMARY_SIGNAL</source>
        <translation>stopped by a signal, %1 interrupted</translation>
    </message>
    <message>
        <source>IDS_CLI_ASK</source>
        <translation>Answer 1-%1 (Enter: 1): </translation>
    </message>
    <message>
        <source>IDS_CLI_ASK_ALL</source>
        <translation>Answer 1-%1, with * added: %2 (Enter: 1): </translation>
    </message>
    <message>
        <source>IDS_CLI_ANSWERED</source>
        <translation>answered: %1 (no terminal to ask)</translation>
    </message>
    <message>
        <source>IDS_CLI_ANSWERED_HINT</source>
        <translation>answered: %1 (no terminal to ask; %2 gives the answer)</translation>
    </message>
    <message>
        <source>IDS_BTN_ADD_FILE</source>
        <translation>&amp;Add Files…</translation>
    </message>
    <message>
        <source>IDS_BTN_REMOVE_FILE</source>
        <translation>&amp;Remove</translation>
    </message>
    <message>
        <source>IDS_BTN_CONVERT</source>
        <translation>&amp;Convert</translation>
    </message>
    <message>
        <source>IDS_BTN_STOP</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>IDS_BTN_OPEN_FOLDER</source>
        <translation>&amp;Open Folder</translation>
    </message>
    <message>
        <source>IDS_BTN_SELECT_FOLDER</source>
        <translation>Select &amp;Folder…</translation>
    </message>
    <message>
        <source>IDS_BTN_PREFERENCES</source>
        <translation>&amp;Preferences…</translation>
    </message>
    <message>
        <source>IDS_PREFS_TITLE</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>IDS_PREFS_KEEP_METADATA</source>
        <translation>Keep the source's recording date, place and camera details</translation>
    </message>
    <message>
        <source>IDS_PREFS_AT_ONCE</source>
        <translation>Conversions at once:</translation>
    </message>
    <message>
        <source>IDS_PREFS_AT_ONCE_AUTO</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>IDS_TXTFLD_OUTPUTFOLDER</source>
        <translation>Output folder:</translation>
    </message>
    <message>
        <source>IDS_TXTFLD_OPNFLDRAFTRFNSH</source>
        <translation>Open the output folder when finished</translation>
    </message>
    <message>
        <source>IDS_TXT_FILELIST</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>IDS_TXT_FILENAME</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>IDS_TXT_DURATION</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>IDS_TXT_AUDIO</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>IDS_TXTFLD_RESOLUTION</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>IDS_TXTFLD_QUALITY</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>IDS_TXT_PROFILELIST</source>
        <translation>H.264 LV0 : Pro Quality;H.264 LV1 : Best Quality;H.264 LV2 : Normal Quality</translation>
    </message>
    <message>
        <source>IDS_TXT_PROFILELIST_DROPDOWN</source>
        <translation>Pro (largest files);High quality;Normal (smallest files)</translation>
    </message>
    <message>
        <source>IDS_TXT_PROFILELIST_1</source>
        <translation>Pro (largest files)</translation>
    </message>
    <message>
        <source>IDS_TXT_PROFILELIST_2</source>
        <translation>High quality</translation>
    </message>
    <message>
        <source>IDS_TXT_PROFILELIST_3</source>
        <translation>Normal (smallest files)</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS_WAITING</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS_PAUSED</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS_CONVERTED</source>
        <translation>Converted</translation>
    </message>
    <message>
        <source>IDS_TXT_UNSUPPORTED</source>
        <translation>Some files were not added: only HEVC (H.265) movies can be converted.</translation>
    </message>
    <message>
        <source>IDS_TXT_SDCARD_DELAY</source>
        <translation>This file is on a memory card. Reading from the card can be slow.</translation>
    </message>
    <message>
        <source>IDS_TXT_CONTINUE</source>
        <translation>Do you want to add it anyway?</translation>
    </message>
    <message>
        <source>IDS_TXT_SDCARD_CANNOT_BEUSED</source>
        <translation>A memory card or other removable drive cannot be the output folder.</translation>
    </message>
    <message>
        <source>IDS_TXT_USE_ANOTHER_FOLDER</source>
        <translation>Please choose a folder on an internal drive.</translation>
    </message>
    <message>
        <source>IDS_TXT_FAT32_UNSUPPORTED</source>
        <translation>Drives formatted with FAT cannot hold large movie files. Please choose another folder.</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_OUTFLDRUNAVAILABLE</source>
        <translation>The output folder is not available. Choose one with Select Folder…</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_OPERATION_SUCCESSFUL</source>
        <translation>The conversion has finished.</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_SAMENAME</source>
        <translation>A file with this name already exists:</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_BAD_RESOLUTION</source>
        <translation>“%1” is not a size a movie can be converted to. Type the width, the letter x and the height, for example 1280x720, each an even number from 64 to 8192. The row keeps its previous resolution.</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_ERROR</source>
        <translation>The encoder reported an error.</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_WANTTOSKIP</source>
        <translation>Do you want to skip this file and go on with the next one?</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_SOURCE_UNAVAILABLE</source>
        <translation>The source file can no longer be found.</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_UNEXPECTEDREMOVE</source>
        <translation>The source file disappeared during the conversion.</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_MEMORYFULL</source>
        <translation>The output drive is full.</translation>
    </message>
    <message>
        <source>IDS_TXT_DATA_NOTCONVERTED</source>
        <translation>The file was not converted.</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS_FAILED_REASON</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_ENCODER</source>
        <translation>encoder error</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_DRIVE_FULL</source>
        <translation>drive full</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_FOLDER_GONE</source>
        <translation>output folder gone</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_SOURCE_GONE</source>
        <translation>source file gone</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_UNVERIFIED</source>
        <translation>output check failed</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_NOT_PLACED</source>
        <translation>could not be named</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_NO_LENGTH</source>
        <translation>length unknown</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_ENCODER_MISSING</source>
        <translation>encoder missing</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_TOO_LITTLE_SPACE</source>
        <translation>Too little free space in %1 for this movie.</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_LOGFILE</source>
        <translation>The encoder's full output is in %1</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_OUTFOLDER_GONE</source>
        <translation>The output folder disappeared during the conversion:</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_STOPCONVERTING</source>
        <translation>Do you want to stop converting?</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_STOPCONVERTING2</source>
        <translation>What has been converted of the files in progress is deleted; the source files are not touched.</translation>
    </message>
    <message>
        <source>IDS_TXT_NEWVERSION</source>
        <translation>A new version of Reelvane is available. Do you want to download it now?</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_DUPLICATE</source>
        <translation>Keep Both</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_REPLACE</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_SKIP</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_TRYAGAIN</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_DOFORERROR</source>
        <translation>Do this for all files</translation>
    </message>
    <message>
        <source>IDS_TXT_ENCODER_MISSING</source>
        <translation>The encoder could not be started:
%1</translation>
    </message>
    <message>
        <source>IDS_TXT_EXAMINING</source>
        <translation>Examining %1 of %2</translation>
    </message>
    <message>
        <source>IDS_TXT_DOWNLOAD_UNVERIFIED</source>
        <translation>The download could not be verified and was deleted.</translation>
    </message>
    <message>
        <source>IDS_TXT_DOWNLOADING</source>
        <translation>Downloading the new version…</translation>
    </message>
    <message>
        <source>IDS_TXT_DOWNLOAD_INSECURE</source>
        <translation>The download was refused because its address is not a secure (HTTPS) address.</translation>
    </message>
    <message>
        <source>IDS_TXT_DOWNLOAD_OPEN_FAILED</source>
        <translation>The new version was saved as %1 but could not be opened.</translation>
    </message>
    <message>
        <source>IDS_TXT_DOWNLOAD_TOO_LARGE</source>
        <translation>The download was stopped because the new version is larger than %1, the limit set for updates.</translation>
    </message>
    <message>
        <source>IDS_TXT_DOWNLOAD_SAVE_FAILED</source>
        <translation>The verified new version could not be saved in %1.</translation>
    </message>
    <message>
        <source>IDS_APP_DESCRIPTION</source>
        <translation>Converts HEVC (H.265) movies into H.264 MP4 files.</translation>
    </message>
    <message>
        <source>IDS_APP_ARG_FILES</source>
        <translation>Movies to add to the job table. Put -- before a name that begins with a dash.</translation>
    </message>
    <message>
        <source>IDS_APP_USAGE_HINT</source>
        <translation>Try 'reelvane --help' for more information.</translation>
    </message>
    <message>
        <source>IDS_APP_ERR_UNKNOWN_OPTION</source>
        <translation>unknown option: %1 (a file of that name: write ./%1, or put -- before the file names)</translation>
    </message>
    <message>
        <source>IDS_APP_USAGE</source>
        <translation>Usage: reelvane [-h|--help] [-v|--version] [--] [FILE...]</translation>
    </message>
    <message>
        <source>IDS_TXT_SELECT_ALL_TIP</source>
        <translation>Tick or untick every row (ticks choose the rows for Remove and the quality list; every row is converted either way)</translation>
    </message>
    <message>
        <source>IDS_TXT_ADD_FILES_MOVIES</source>
        <translation>Movies</translation>
    </message>
    <message>
        <source>IDS_TXT_ADD_FILES_ALL</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_REMOVECONVERTING</source>
        <translation>The rows to be removed include the file being converted or a paused file. Do you want to remove them?</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_NO_SUCH_FILE</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_IS_FOLDER</source>
        <translation>is a folder, not a movie file</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_NOT_READABLE</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_IS_PIPE</source>
        <translation>is a pipe (FIFO), not a movie file</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_IS_DEVICE</source>
        <translation>is a device, not a movie file</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_IS_SOCKET</source>
        <translation>is a socket, not a movie file</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_NAME_NOT_UTF8</source>
        <translation>its name is not valid UTF-8 text and cannot be opened; rename the file (the unreadable characters are shown as �)</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_TIMEOUT</source>
        <translation>could not be read in time</translation>
    </message>
    <message>
        <source>IDS_TXT_FILES_NOT_READ</source>
        <translation>These files were not added because they could not be read:</translation>
    </message>
    <message>
        <source>IDS_TXT_AND_MORE</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_RUN_COUNTS</source>
        <translation>Converted: %1, skipped: %2, failed: %3</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_RUN_STOPPED</source>
        <translation>Stopped. Converted: %1, failed: %2, not converted: %3</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_RUN_STOPPED_SKIPPED</source>
        <translation>Stopped. Converted: %1, skipped: %2, failed: %3, not converted: %4</translation>
    </message>
    <message>
        <source>IDS_TXT_NOTIFY_RUN_OVER</source>
        <translation>Conversion run finished</translation>
    </message>
    <message>
        <source>IDS_TXT_TIME_LEFT</source>
        <translation>%1 left</translation>
    </message>
    <message>
        <source>IDS_TXT_RUN_FILE_OF</source>
        <translation>File %1 of %2</translation>
    </message>
    <message>
        <source>IDS_TXT_RUN_LESS_THAN_MINUTE</source>
        <translation>File %1 of %2, less than a minute left</translation>
    </message>
    <message>
        <source>IDS_TXT_RUN_ABOUT_MINUTES</source>
        <translation>File %1 of %2, about %3 min left</translation>
    </message>
    <message>
        <source>IDS_TXT_RUN_ABOUT_HOURS</source>
        <translation>File %1 of %2, about %3 h %4 min left</translation>
    </message>
    <message>
        <source>IDS_TXT_INHIBIT_REASON</source>
        <translation>Converting movies</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_WRITE</source>
        <translation>write error: %1</translation>
    </message>
    <message>
        <source>IDS_TXT_AUDIO_NONE</source>
        <translation>None</translation>
    </message>
    <message>
        <source>IDS_TXT_TIP_PAUSE</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>IDS_TXT_TIP_RESUME</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>IDS_TXT_TIP_REMOVE</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_FOLDER_REPLACED</source>
        <translation>output folder made again</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_FOLDER_REPLACED</source>
        <translation>failed: the output folder was deleted and made again during the conversion</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_DAMAGED</source>
        <translation>damaged source (%1)</translation>
    </message>
    <message>
        <source>IDS_TXT_DECODING_ERRORS_AT</source>
        <translation>decoding errors at %1</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS_SALVAGED</source>
        <translation>Converted with decoding errors: %1 s of %2 s</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_DAMAGED</source>
        <translation>The source file is damaged: parts of it cannot be decoded. Convert it as far as it can be read?</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_SALVAGE</source>
        <translation>&amp;Convert what can be read</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_EMPTY</source>
        <translation>empty file</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_BEING_WRITTEN</source>
        <translation>still being written: try again when the copy has finished</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS_BEING_WRITTEN</source>
        <translation>Still being copied: waits for the copy to finish</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_NO_INDEX</source>
        <translation>recording cut off (no index)</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_DAMAGED</source>
        <translation>failed: damaged source</translation>
    </message>
    <message>
        <source>IDS_CLI_SALVAGED</source>
        <translation>converted with decoding errors: %1 s of %2 s: %3</translation>
    </message>
    <message>
        <source>IDS_CLI_SUMMARY_SALVAGED</source>
        <translation>%1 converted with decoding errors</translation>
    </message>
    <message>
        <source>IDS_CLI_FOLDER_NO_MOVIES</source>
        <translation>no movie files in %1</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS_CONVERTED_BEFORE</source>
        <translation>Converted before</translation>
    </message>
    <message>
        <source>IDS_TXT_CONVERTED_BEFORE_TIP</source>
        <translation>Converted before: %1</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_RUN_COUNT_BEFORE</source>
        <translation>, converted before: %1</translation>
    </message>
    <message>
        <source>IDS_TXT_CARD_ALL_CONVERTED</source>
        <translation>All %1 clips of this card are converted and checked</translation>
    </message>
    <message>
        <source>IDS_TXT_CARD_NOT_ALL_CONVERTED</source>
        <translation>%1 of %2 clips of this card are converted and checked; not yet: %3</translation>
    </message>
    <message>
        <source>IDS_CLI_ALREADY_CONVERTED</source>
        <translation>already converted: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_SUMMARY_ALREADY</source>
        <translation>%1 already converted</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_CHECK_FOLDER</source>
        <translation>the output folder is not a folder: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_CONVERTED</source>
        <translation>converted: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_NOT_CONVERTED</source>
        <translation>not converted</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_MISSING</source>
        <translation>output missing: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_CHANGED</source>
        <translation>output changed: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_SUMMARY</source>
        <translation>%1 of %2 clips converted, %3 not converted, %4 output missing, %5 output changed, %6 unreadable</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_SAFE</source>
        <translation>Every clip has a checked output.</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_SALVAGED</source>
        <translation>salvaged: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_SOURCE_CHANGED</source>
        <translation>source changed: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_SUMMARY_MORE</source>
        <translation>%1 salvaged, %2 source changed</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_SAFE_THOROUGH</source>
        <translation>Every clip has a checked output, decoded in full without an error.</translation>
    </message>
    <message>
        <source>IDS_BTN_ADD_FOLDER</source>
        <translation>Add Folder…</translation>
    </message>
    <message>
        <source>IDS_TXT_ADD_FOLDER_TITLE</source>
        <translation>Add a folder or card</translation>
    </message>
    <message>
        <source>IDS_MENU_CONVERT_AGAIN</source>
        <translation>Convert Again</translation>
    </message>
    <message>
        <source>IDS_PREF_LAYOUT</source>
        <translation>Output files:</translation>
    </message>
    <message>
        <source>IDS_PREF_LAYOUT_FLAT</source>
        <translation>All in the output folder</translation>
    </message>
    <message>
        <source>IDS_PREF_LAYOUT_PER_CARD</source>
        <translation>A folder per card</translation>
    </message>
    <message>
        <source>IDS_PREF_LAYOUT_MIRROR</source>
        <translation>A folder per card, with the card's folders</translation>
    </message>
    <message>
        <source>IDS_TXT_AUDIO_TRACKS</source>
        <translation>%1 tracks</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_NOT_JOINED</source>
        <translation>not joined: %1</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_MISSING</source>
        <translation>chapter %1 is missing</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_NOT_FIRST</source>
        <translation>the first chapter %1 is missing</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_OTHER_SIZE</source>
        <translation>another frame size than %1</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_OTHER_RATE</source>
        <translation>another frame rate than %1</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_OTHER_CODECS</source>
        <translation>other codecs or tracks than %1</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_TIMECODE_GAP</source>
        <translation>the timecode does not continue from %1</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_ROW</source>
        <translation>%1 + %2 chapters</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_ROW_ONE</source>
        <translation>%1 + 1 chapter</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_CHAPTERS</source>
        <translation>one take of %1 chapters:</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_SPLIT</source>
        <translation>Split into Chapters</translation>
    </message>
    <message>
        <source>IDS_TXT_LEFT_OUT</source>
        <translation>left out: %1</translation>
    </message>
    <message>
        <source>IDS_TXT_DATA_TRACK</source>
        <translation>1 data track (%1)</translation>
    </message>
    <message>
        <source>IDS_TXT_DATA_TRACKS</source>
        <translation>%1 data tracks (%2)</translation>
    </message>
    <message>
        <source>IDS_TXT_COVER_ART</source>
        <translation>the cover art</translation>
    </message>
    <message>
        <source>IDS_TXT_COVER_ARTS</source>
        <translation>%1 cover pictures</translation>
    </message>
    <message>
        <source>IDS_TXT_TITLES_TRACK</source>
        <translation>1 titles track (%1)</translation>
    </message>
    <message>
        <source>IDS_TXT_TITLES_TRACKS</source>
        <translation>%1 titles tracks (%2)</translation>
    </message>
    <message>
        <source>IDS_TXT_RESTORE_TABLE</source>
        <translation>Restore the %1 files from last time?</translation>
    </message>
    <message>
        <source>IDS_TXT_RESTORE_TABLE_ONE</source>
        <translation>Restore the file from last time?</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_RESTORE</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_START_EMPTY</source>
        <translation>Start Empty</translation>
    </message>
    <message>
        <source>IDS_TXT_SAVED_TABLE_SET_ASIDE</source>
        <translation>The list of files from last time, %1, was not read: %2. It has been moved to %3, and the window starts with an empty list.</translation>
    </message>
    <message>
        <source>IDS_TXT_SAVED_TABLE_LEFT</source>
        <translation>The list of files from last time, %1, was not read: %2. It could not be moved aside and is left as it is; the window starts with an empty list.</translation>
    </message>
    <message>
        <source>IDS_TXT_SAVED_TABLE_LINK</source>
        <translation>it is a link</translation>
    </message>
    <message>
        <source>IDS_TXT_SAVED_TABLE_NOT_A_FILE</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>IDS_TXT_SAVED_TABLE_TOO_LARGE</source>
        <translation>it is larger than %1 MiB</translation>
    </message>
    <message>
        <source>IDS_PREFS_DAMAGED</source>
        <translation>Damaged source files:</translation>
    </message>
    <message>
        <source>IDS_PREFS_DAMAGED_ASK</source>
        <translation>Ask each time</translation>
    </message>
    <message>
        <source>IDS_PREFS_DAMAGED_SALVAGE</source>
        <translation>Convert as far as they can be read</translation>
    </message>
    <message>
        <source>IDS_PREFS_DAMAGED_SKIP</source>
        <translation>Skip them</translation>
    </message>
    <message>
        <source>IDS_PREFS_PRIORITY</source>
        <translation>Encoders run:</translation>
    </message>
    <message>
        <source>IDS_PREFS_PRIORITY_LOW</source>
        <translation>Below other work</translation>
    </message>
    <message>
        <source>IDS_PREFS_PRIORITY_NORMAL</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>IDS_PREFS_DAMAGED_STOP</source>
        <translation>Stop the run</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_STDOUT_CLOSED</source>
        <translation>standard output is closed</translation>
    </message>
    <message>
        <source>IDS_APP_NO_DISPLAY</source>
        <translation>cannot open the window: no display (DISPLAY and WAYLAND_DISPLAY are not set or do not answer); reelvane-cli converts from a terminal</translation>
    </message>
    <message>
        <source>IDS_TXT_OUTFOLDER_MISSING</source>
        <translation>The output folder %1 does not exist. Choose one with Select Folder…</translation>
    </message>
    <message>
        <source>IDS_PREFS_AT_ONCE_AUTO_NOTE</source>
        <translation>Auto starts with one conversion and adds another while cores stay idle and the memory left holds one more.</translation>
    </message>
    <message>
        <source>IDS_PREFS_APPLY_NEXT</source>
        <translation>Changes are saved at once and apply from the next Convert.</translation>
    </message>
    <message>
        <source>IDS_TXT_TICK_HEADER</source>
        <translation>Pick</translation>
    </message>
    <message>
        <source>IDS_TXT_TICK_TIP</source>
        <translation>Ticked rows are the ones Remove takes out and the quality list above the table sets. Every waiting row is converted, ticked or not.</translation>
    </message>
    <message>
        <source>IDS_TXT_SDCARD_DELAY_FILE</source>
        <translation>The file %1 is on a memory card. Reading from the card can be slow.</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_STOP_ADDING</source>
        <translation>Stop Adding</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_ADD</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>IDS_TXT_NEWVERSION_NAMED</source>
        <translation>Reelvane %1 is available (this is %2). Download its installer now?</translation>
    </message>
    <message>
        <source>IDS_BTN_DOWNLOAD</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>IDS_BTN_NOT_NOW</source>
        <translation>Not Now</translation>
    </message>
    <message>
        <source>IDS_TXT_FILES_WAITING</source>
        <translation>(%1 more waiting to be added)</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_STOPCONVERTING_FILES</source>
        <translation>What has been converted of %1 is deleted; the source files are not touched.</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_STOP_CONVERTING</source>
        <translation>Stop Converting</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_REMOVE_ROWS</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_GO_ON</source>
        <translation>Go On Converting</translation>
    </message>
</context>
</TS>
