<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>LocalizedStrings</name>
    <message>
        <source>IDS_BTN_ADD_FILE</source>
        <translation>Dateien &amp;hinzufügen…</translation>
    </message>
    <message>
        <source>IDS_BTN_REMOVE_FILE</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>IDS_BTN_CONVERT</source>
        <translation>&amp;Konvertieren</translation>
    </message>
    <message>
        <source>IDS_BTN_STOP</source>
        <translation>&amp;Stopp</translation>
    </message>
    <message>
        <source>IDS_BTN_OPEN_FOLDER</source>
        <translation>Ordner ö&amp;ffnen</translation>
    </message>
    <message>
        <source>IDS_BTN_SELECT_FOLDER</source>
        <translation>Ordner &amp;wählen…</translation>
    </message>
    <message>
        <source>IDS_TXTFLD_OUTPUTFOLDER</source>
        <translation>Zielordner:</translation>
    </message>
    <message>
        <source>IDS_TXTFLD_OPNFLDRAFTRFNSH</source>
        <translation>Zielordner nach Abschluss öffnen</translation>
    </message>
    <message>
        <source>IDS_TXT_FILELIST</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>IDS_TXT_FILENAME</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>IDS_TXT_DURATION</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>IDS_TXT_AUDIO</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>IDS_TXTFLD_RESOLUTION</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>IDS_TXTFLD_QUALITY</source>
        <translation>Qualität</translation>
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
        <translation>Profi (größte Dateien);Hohe Qualität;Normal (kleinste Dateien)</translation>
    </message>
    <message>
        <source>IDS_TXT_PROFILELIST_1</source>
        <translation>Profi (größte Dateien)</translation>
    </message>
    <message>
        <source>IDS_TXT_PROFILELIST_2</source>
        <translation>Hohe Qualität</translation>
    </message>
    <message>
        <source>IDS_TXT_PROFILELIST_3</source>
        <translation>Normal (kleinste Dateien)</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS_WAITING</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS_PAUSED</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS_CONVERTED</source>
        <translation>Konvertiert</translation>
    </message>
    <message>
        <source>IDS_TXT_UNSUPPORTED</source>
        <translation>Einige Dateien wurden nicht hinzugefügt: Nur HEVC-Filme (H.265) können konvertiert werden.</translation>
    </message>
    <message>
        <source>IDS_TXT_SDCARD_DELAY</source>
        <translation>Diese Datei liegt auf einer Speicherkarte. Das Lesen von der Karte kann langsam sein.</translation>
    </message>
    <message>
        <source>IDS_TXT_CONTINUE</source>
        <translation>Möchten Sie sie trotzdem hinzufügen?</translation>
    </message>
    <message>
        <source>IDS_TXT_SDCARD_CANNOT_BEUSED</source>
        <translation>Eine Speicherkarte oder ein anderes Wechsellaufwerk kann nicht der Zielordner sein.</translation>
    </message>
    <message>
        <source>IDS_TXT_USE_ANOTHER_FOLDER</source>
        <translation>Bitte wählen Sie einen Ordner auf einem internen Laufwerk.</translation>
    </message>
    <message>
        <source>IDS_TXT_FAT32_UNSUPPORTED</source>
        <translation>Mit FAT formatierte Laufwerke können keine großen Filmdateien aufnehmen. Bitte wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_OUTFLDRUNAVAILABLE</source>
        <translation>Der Zielordner ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_OPERATION_SUCCESSFUL</source>
        <translation>Die Konvertierung ist abgeschlossen.</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_SAMENAME</source>
        <translation>Eine Datei mit diesem Namen existiert bereits:</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_ERROR</source>
        <translation>Der Encoder hat einen Fehler gemeldet.</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_WANTTOSKIP</source>
        <translation>Möchten Sie diese Datei überspringen und mit der nächsten fortfahren?</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_SOURCE_UNAVAILABLE</source>
        <translation>Die Quelldatei ist nicht mehr auffindbar.</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_UNEXPECTEDREMOVE</source>
        <translation>Die Quelldatei ist während der Konvertierung verschwunden.</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_MEMORYFULL</source>
        <translation>Das Ziellaufwerk ist voll.</translation>
    </message>
    <message>
        <source>IDS_TXT_DATA_NOTCONVERTED</source>
        <translation>Die Datei wurde nicht konvertiert.</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_STOPCONVERTING</source>
        <translation>Möchten Sie die Konvertierung beenden?</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_STOPCONVERTING2</source>
        <translation>Die gerade konvertierte Datei wird gelöscht.</translation>
    </message>
    <message>
        <source>IDS_TXT_NEWVERSION</source>
        <translation>Eine neue Version von Reelvane ist verfügbar. Möchten Sie sie jetzt herunterladen?</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_CANCEL</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_DUPLICATE</source>
        <translation>Beide behalten</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_REPLACE</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_SKIP</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_TRYAGAIN</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_DOFORERROR</source>
        <translation>Für alle Dateien übernehmen</translation>
    </message>
    <message>
        <source>IDS_TXT_ENCODER_MISSING</source>
        <translation>Der Encoder konnte nicht gestartet werden:
%1</translation>
    </message>
    <message>
        <source>IDS_TXT_EXAMINING</source>
        <translation>Prüfe %1 von %2</translation>
    </message>
    <message>
        <source>IDS_TXT_DOWNLOAD_UNVERIFIED</source>
        <translation>Der Download konnte nicht überprüft werden und wurde gelöscht.</translation>
    </message>
    <message>
        <source>IDS_TXT_DOWNLOADING</source>
        <translation>Die neue Version wird heruntergeladen…</translation>
    </message>
    <message>
        <source>IDS_TXT_DOWNLOAD_INSECURE</source>
        <translation>Der Download wurde abgelehnt, weil seine Adresse keine sichere (HTTPS-)Adresse ist.</translation>
    </message>
    <message>
        <source>IDS_TXT_DOWNLOAD_OPEN_FAILED</source>
        <translation>Die neue Version wurde als %1 gespeichert, konnte aber nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>IDS_TXT_ADD_FILES_FILTER</source>
        <translation>Filme (*.mp4 *.MP4 *.Mp4 *.mP4)</translation>
    </message>
</context>
</TS>
