<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>LocalizedStrings</name>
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
        <translation>The output folder is not available.</translation>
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
        <source>IDS_TXT_POPUP_STOPCONVERTING</source>
        <translation>Do you want to stop converting?</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_STOPCONVERTING2</source>
        <translation>The file being converted will be deleted.</translation>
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
        <source>IDS_TXT_ADD_FILES_FILTER</source>
        <translation>Movies (*.mp4 *.MP4 *.Mp4 *.mP4)</translation>
    </message>
</context>
</TS>
