<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>LocalizedStrings</name>
    <message>
        <source>IDS_CLI_USAGE</source>
        <translation>Aufruf: reelvane-cli probe [--json] [--quiet] DATEI...
        reelvane-cli convert --output ORDNER [OPTIONEN] DATEI|ORDNER...
        reelvane-cli check [--output ORDNER] [--thorough] [--json] KARTE...
        reelvane-cli probe|convert|check ... --files-from LISTE [--null]
        reelvane-cli help | -h | --help | -v | --version
'reelvane-cli --help' zeigt mehr.</translation>
    </message>
    <message>
        <source>IDS_CLI_HELP</source>
        <translation>Aufruf: reelvane-cli probe [--json] [--quiet] DATEI...
        reelvane-cli convert --output ORDNER [OPTIONEN] DATEI|ORDNER...
        reelvane-cli check [--output ORDNER] [--thorough] [--json] KARTE...
        reelvane-cli probe|convert|check ... --files-from LISTE [--null]
        reelvane-cli help | -h | --help | -v | --version

Wandelt HEVC-Filme (H.265) mit dem Werk des Reelvane-Fensters in H.264-MP4-Dateien
um: dieselbe Prüfung, dieselben Ausgabenamen, dieselbe Befehlszeile des Encoders.

Befehle:
  probe DATEI...         Zeigt für jede Datei, was ihre Zeile im Fenster zeigen
                         würde: Name, Dauer, Ton, Video, Bildgröße, Auflösungs-Nr.,
                         Standardauflösung und Auswahl; oder warum sie abgelehnt wird.
  convert DATEI...       Wandelt die Dateien in den Ausgabeordner um, nacheinander
                         oder mehrere zugleich (--jobs). Ein Ordner oder eine
                         Karte steht für ihre MP4- und MOV-Dateien, nach Namen
                         geordnet. Eine Datei mit schon geprüfter Ausgabe wird
                         nicht noch einmal umgewandelt: "bereits umgewandelt: AUSGABE".
  check KARTE...         Für jeden Clip, jetzt gelesen: "umgewandelt: AUSGABE",
                         "nicht umgewandelt", "Ausgabe fehlt: AUSGABE", "Ausgabe
                         verändert: AUSGABE", "gerettet: AUSGABE", "Quelle
                         verändert: AUSGABE" oder warum er nicht lesbar ist;
                         Rückgabewert 0 nur, wenn jeder Clip umgewandelt ist. Eine
                         Ausgabe zählt nach ihrem Inhalt: ihre Tags nennen den
                         Clip, sie enthält jeden behaltenen Datenstrom in der
                         Länge des Clips und dekodiert fehlerfrei (einmal;
                         unveränderte Dateien werden nicht gelesen).

Optionen:
      --json             Ein JSON-Objekt pro Zeile auf der Standardausgabe:
                         probe: eines je Datei; convert: eines je Ereignis
                         (accepted, refused, progress, result, summary), jedes
                         mit "event" und "code" neben dem übersetzten "reason".
  -q, --quiet            Keine Fortschrittszeilen und keine Hinweise: nur die
                         Ergebnisse (oder die JSON-Ereignisse) und Fehler.
      --files-from LISTE Nimmt auch die Dateien aus LISTE, ein Pfad je Zeile;
                         - liest die Standardeingabe (Fragen nehmen dann ihre
                         Vorgabe, wie ohne Terminal).
      --null             Die Namen in LISTE enden mit NUL-Bytes (find -print0).
  -o, --output ORDNER    convert: der Ausgabeordner. Er muss bestehen, beschreibbar
                         sein und weder auf einer Speicherkarte noch auf einem
                         FAT-Laufwerk liegen. check: der Ordner, in dem die
                         Ausgaben gesucht werden (Standard: wo dieser Rechner
                         sie umgewandelt hat).
      --thorough         check: dekodiert jede Ausgabe erneut ganz (eine je
                         Kern) und liest jeden Clip ganz gegen die beim Umwandeln
                         festgehaltene Prüfsumme.
      --again            convert: wandelt auch schon umgewandelte Dateien um.
      --layout ANORDNUNG convert: flat (alle Ausgaben im Ordner, Standard),
                         per-card (ein Ordner je Karte) oder mirror (ein Ordner
                         je Karte mit den Ordnern der Karte).
  -p, --profile NAME     Pro, HQ oder Normal oder ein interner Profilname
                         (Standard: HQ, wie eine neue Zeile im Fenster).
  -r, --resolution BxH   Ausgabegröße für jede Datei, z. B. 1920x1080; gerade Zahlen
                         von 64 bis 8192 (Standard: die Vorgabegröße jeder Datei,
                         wie probe sie zeigt).
      --on-conflict ANTWORT
                         Wenn ein Ausgabename vergeben ist: cancel, duplicate, skip
                         oder replace. Ohne die Option fragt ein Terminal, sonst: cancel.
      --on-error ANTWORT Wenn der Encoder einen Fehler meldet: stop oder skip.
                         Ohne die Option fragt ein Terminal, sonst: stop.
      --damaged ANTWORT  Wenn eine Quelle beschädigt ist (der Decoder meldet
                         Fehler): salvage (so weit umwandeln, wie sie sich
                         dekodieren lässt), skip, stop oder ask. Ohne die Option
                         fragt ein Terminal, sonst: skip.
  -j, --jobs N|auto      convert: N Dateien zugleich, jede mit eigenem Encoder
                         (1 bis 16; Standard 1). auto: zunächst ein Viertel
                         der Kerne, dann mehr, solange das schneller geht und
                         der Speicher reicht. Die Ergebnisse stehen weiter in
                         der angegebenen Reihenfolge.
      --priority PRIORITY
                         convert: low (hinter anderer Arbeit, Standard) oder
                         normal: die Priorität der Encoder für CPU und Platte.
      --no-metadata      convert: lässt die Metadaten der Quelle weg (Aufnahme-
                         datum, Ort, Kamera, Titel); die Ausgabe trägt die Zeit
                         ihrer Umwandlung. Standard: beides bleibt (Einstellung
                         metadata/keep).
  -h, --help             Zeigt diese Hilfe.
  -v, --version          Zeigt die Version.

Fortschritt und Fragen gehen auf die Standardfehlerausgabe, Ergebnisse auf die
Standardausgabe.
Strg+C oder SIGTERM hält einen Lauf an: die Encoder enden, ihre halben Ausgaben werden gelöscht.

Rückgabewert: 0 jede Datei umgewandelt (probe: angenommen); 1 eine Datei wurde
abgelehnt, übersprungen oder scheiterte, oder der Lauf wurde angehalten;
2 Aufruffehler; 130 nach Strg+C (SIGINT), 143 nach SIGTERM, 129 nach SIGHUP.
</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_NULL_WITHOUT_LIST</source>
        <translation>Option --null braucht --files-from LISTE</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_LIST_UNREADABLE</source>
        <translation>die Dateiliste %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>IDS_CLI_STANDARD_INPUT</source>
        <translation>Standardeingabe</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_UNKNOWN_COMMAND</source>
        <translation>unbekannter Befehl: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_NO_COMMAND</source>
        <translation>kein Befehl angegeben (probe, convert oder check)</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_UNKNOWN_OPTION</source>
        <translation>unbekannte Option: %1 (eine Datei dieses Namens: ./%1 schreiben oder -- vor die Dateinamen setzen)</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_MISSING_VALUE</source>
        <translation>Option %1 braucht einen Wert</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_NO_VALUE</source>
        <translation>Option %1 nimmt keinen Wert</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_OPTION_NOT_FOR</source>
        <translation>Option %1 gehört nicht zum Befehl %2</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_NO_OUTPUT</source>
        <translation>convert braucht einen Ausgabeordner: --output ORDNER</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_NO_FILES</source>
        <translation>keine Dateien angegeben</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_PROFILE</source>
        <translation>unbekanntes Profil: %1 (Pro, HQ, Normal oder "%2")</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_RESOLUTION</source>
        <translation>ungültige Auflösung: %1 (BREITExHÖHE mit geraden Zahlen von 64 bis 8192, z. B. 1920x1080)</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_JOBS</source>
        <translation>ungültiger Wert für --jobs: %1 (erlaubt: eine Zahl von 1 bis %2 oder auto)</translation>
    </message>
    <message>
        <source>IDS_CLI_JOBS_AUTO</source>
        <translation>zunächst werden %1 Dateien zugleich umgewandelt, dann mehr, solange das schneller geht und der Speicher reicht (%2 Kerne, %3 MB Speicher frei)</translation>
    </message>
    <message>
        <source>IDS_CLI_JOBS_AUTO_MORE</source>
        <translation>%1 Dateien werden zugleich umgewandelt (mehr waren schneller: %2 Mpixel/s)</translation>
    </message>
    <message>
        <source>IDS_CLI_JOBS_AUTO_FEWER</source>
        <translation>%1 Dateien werden zugleich umgewandelt (mehr waren nicht schneller: %2 Mpixel/s)</translation>
    </message>
    <message>
        <source>IDS_CLI_JOBS_WAIT_MEMORY</source>
        <translation>%1 wartet, bis genug Speicher für den Encoder frei ist</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_ANSWER</source>
        <translation>ungültiger Wert für %1: %2 (erlaubt: %3)</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_OUTPUT_MISSING</source>
        <translation>der Ausgabeordner existiert nicht: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_OUTPUT_NOT_FOLDER</source>
        <translation>der Ausgabeordner ist kein Ordner: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_OUTPUT_NOT_WRITABLE</source>
        <translation>in den Ausgabeordner kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_HEVC</source>
        <translation>kein HEVC-Film (H.265) (Video: %1)</translation>
    </message>
    <message>
        <source>IDS_CLI_NO_VIDEO</source>
        <translation>keine Videospur gefunden: kein Film</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_EXAMINED</source>
        <translation>nicht hinzugefügt: die Speicherkarten-Frage wurde mit Abbrechen beantwortet</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_EXAMINED_SIGNAL</source>
        <translation>nicht geprüft: durch ein Signal angehalten</translation>
    </message>
    <message>
        <source>IDS_CLI_REFUSED</source>
        <translation>abgelehnt: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CONVERTED</source>
        <translation>umgewandelt: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_SKIPPED_EXISTS</source>
        <translation>übersprungen: der Ausgabename ist vergeben</translation>
    </message>
    <message>
        <source>IDS_CLI_CANCELLED_EXISTS</source>
        <translation>nicht umgewandelt: der Ausgabename ist vergeben, der Lauf wurde abgebrochen</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_ENCODER</source>
        <translation>fehlgeschlagen: der Encoder meldete einen Fehler</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_SOURCE</source>
        <translation>fehlgeschlagen: die Quelldatei ist nicht mehr da</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_DISKFULL</source>
        <translation>fehlgeschlagen: das Ausgabelaufwerk ist voll</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_LENGTH</source>
        <translation>fehlgeschlagen: die Länge des Films ist unbekannt</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_ENCODER_MISSING</source>
        <translation>fehlgeschlagen: der Encoder konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_FOLDER_GONE</source>
        <translation>fehlgeschlagen: der Zielordner ist verschwunden</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_UNVERIFIED</source>
        <translation>fehlgeschlagen: die Ausgabe hat die Prüfung nicht bestanden</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_NOT_PLACED</source>
        <translation>fehlgeschlagen: die Ausgabe konnte nicht umbenannt werden</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_DETAIL</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>IDS_CLI_INTERRUPTED_FILE</source>
        <translation>angehalten: die halbe Ausgabe wurde gelöscht</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_CONVERTED</source>
        <translation>nicht umgewandelt</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_CONVERTED_CANCEL</source>
        <translation>nicht umgewandelt: der Lauf wurde bei einem vergebenen Namen abgebrochen</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_CONVERTED_STOP</source>
        <translation>nicht umgewandelt: der Lauf wurde beendet</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_CONVERTED_SIGNAL</source>
        <translation>nicht umgewandelt: durch ein Signal angehalten</translation>
    </message>
    <message>
        <source>IDS_CLI_NOT_CONVERTED_FOLDER_GONE</source>
        <translation>nicht umgewandelt: der Zielordner ist verschwunden</translation>
    </message>
    <message>
        <source>IDS_CLI_TIME_NOT_KEPT</source>
        <translation>%1 trägt die Zeit seiner Umwandlung, nicht die Änderungszeit der Quelldatei (%2)</translation>
    </message>
    <message>
        <source>IDS_CLI_TIME_LEFT</source>
        <translation>noch %1</translation>
    </message>
    <message>
        <source>IDS_CLI_SUMMARY</source>
        <translation>%1 von %2 Dateien umgewandelt, %3 übersprungen, %4 fehlgeschlagen, %5 abgelehnt, %6 nicht begonnen</translation>
    </message>
    <message>
        <source>IDS_CLI_SUMMARY_SIGNAL</source>
        <translation>durch ein Signal angehalten, %1 unterbrochen</translation>
    </message>
    <message>
        <source>IDS_CLI_ASK</source>
        <translation>Antwort 1-%1 (Eingabe: 1): </translation>
    </message>
    <message>
        <source>IDS_CLI_ASK_ALL</source>
        <translation>Antwort 1-%1, mit angehängtem *: %2 (Eingabe: 1): </translation>
    </message>
    <message>
        <source>IDS_CLI_ANSWERED</source>
        <translation>beantwortet: %1 (kein Terminal zum Fragen)</translation>
    </message>
    <message>
        <source>IDS_CLI_ANSWERED_HINT</source>
        <translation>beantwortet: %1 (kein Terminal zum Fragen; %2 gibt die Antwort vor)</translation>
    </message>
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
        <source>IDS_BTN_PREFERENCES</source>
        <translation>Einste&amp;llungen…</translation>
    </message>
    <message>
        <source>IDS_PREFS_TITLE</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>IDS_PREFS_KEEP_METADATA</source>
        <translation>Aufnahmedatum, Ort und Kameradaten der Quelle übernehmen</translation>
    </message>
    <message>
        <source>IDS_PREFS_AT_ONCE</source>
        <translation>Konvertierungen gleichzeitig:</translation>
    </message>
    <message>
        <source>IDS_PREFS_AT_ONCE_AUTO</source>
        <translation>Automatisch</translation>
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
        <translation>Der Zielordner ist nicht verfügbar. Wählen Sie einen mit „Ordner wählen…“.</translation>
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
        <source>IDS_TXT_POPUP_BAD_RESOLUTION</source>
        <translation>„%1“ ist keine Größe, in die ein Film umgewandelt werden kann. Geben Sie die Breite, den Buchstaben x und die Höhe ein, zum Beispiel 1280x720, jeweils eine gerade Zahl von 64 bis 8192. Die Zeile behält ihre bisherige Auflösung.</translation>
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
        <source>IDS_TXT_STATUS_FAILED_REASON</source>
        <translation>Fehler: %1</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_ENCODER</source>
        <translation>Encoderfehler</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_DRIVE_FULL</source>
        <translation>Laufwerk voll</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_FOLDER_GONE</source>
        <translation>Zielordner fehlt</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_SOURCE_GONE</source>
        <translation>Quelldatei fehlt</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_UNVERIFIED</source>
        <translation>Ausgabe ungültig</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_NOT_PLACED</source>
        <translation>Benennen misslungen</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_NO_LENGTH</source>
        <translation>Länge unbekannt</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_ENCODER_MISSING</source>
        <translation>Encoder fehlt</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_TOO_LITTLE_SPACE</source>
        <translation>Zu wenig freier Platz in %1 für diesen Film.</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_LOGFILE</source>
        <translation>Die vollständige Ausgabe des Encoders steht in %1</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_OUTFOLDER_GONE</source>
        <translation>Der Zielordner ist während der Umwandlung verschwunden:</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_STOPCONVERTING</source>
        <translation>Möchten Sie die Konvertierung beenden?</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_STOPCONVERTING2</source>
        <translation>Was von den laufenden Dateien schon konvertiert ist, wird gelöscht; die Quelldateien bleiben unberührt.</translation>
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
        <source>IDS_TXT_DOWNLOAD_TOO_LARGE</source>
        <translation>Der Download wurde abgebrochen, weil die neue Version größer als %1 ist, die für Updates eingestellte Grenze.</translation>
    </message>
    <message>
        <source>IDS_TXT_DOWNLOAD_SAVE_FAILED</source>
        <translation>Die überprüfte neue Version konnte nicht in %1 gespeichert werden.</translation>
    </message>
    <message>
        <source>IDS_APP_DESCRIPTION</source>
        <translation>Wandelt HEVC-Filme (H.265) in H.264-MP4-Dateien um.</translation>
    </message>
    <message>
        <source>IDS_APP_ARG_FILES</source>
        <translation>Filme, die in die Auftragsliste aufgenommen werden. Setzen Sie -- vor einen Namen, der mit einem Bindestrich beginnt.</translation>
    </message>
    <message>
        <source>IDS_APP_USAGE_HINT</source>
        <translation>Weitere Informationen erhalten Sie mit „reelvane --help“.</translation>
    </message>
    <message>
        <source>IDS_APP_ERR_UNKNOWN_OPTION</source>
        <translation>unbekannte Option: %1 (eine Datei dieses Namens: ./%1 schreiben oder -- vor die Dateinamen setzen)</translation>
    </message>
    <message>
        <source>IDS_APP_USAGE</source>
        <translation>Aufruf: reelvane [-h|--help] [-v|--version] [--] [DATEI...]</translation>
    </message>
    <message>
        <source>IDS_TXT_SELECT_ALL_TIP</source>
        <translation>Alle Zeilen abhaken oder alle Haken entfernen (Haken wählen die Zeilen für „Entfernen“ und die Qualitätsliste; konvertiert wird jede Zeile)</translation>
    </message>
    <message>
        <source>IDS_TXT_ADD_FILES_MOVIES</source>
        <translation>Filme</translation>
    </message>
    <message>
        <source>IDS_TXT_ADD_FILES_ALL</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_REMOVECONVERTING</source>
        <translation>Unter den zu entfernenden Zeilen ist die Datei, die gerade konvertiert wird oder angehalten ist. Möchten Sie die Zeilen trotzdem entfernen?</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_NO_SUCH_FILE</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_IS_FOLDER</source>
        <translation>ist ein Ordner, keine Filmdatei</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_NOT_READABLE</source>
        <translation>kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_IS_PIPE</source>
        <translation>ist eine Pipe (FIFO), keine Filmdatei</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_IS_DEVICE</source>
        <translation>ist ein Gerät, keine Filmdatei</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_IS_SOCKET</source>
        <translation>ist ein Socket, keine Filmdatei</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_NAME_NOT_UTF8</source>
        <translation>ihr Name ist kein gültiger UTF-8-Text und kann nicht geöffnet werden; bitte benennen Sie die Datei um (die unlesbaren Zeichen erscheinen als �)</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_TIMEOUT</source>
        <translation>konnte nicht rechtzeitig gelesen werden</translation>
    </message>
    <message>
        <source>IDS_TXT_FILES_NOT_READ</source>
        <translation>Diese Dateien wurden nicht hinzugefügt, weil sie nicht gelesen werden konnten:</translation>
    </message>
    <message>
        <source>IDS_TXT_AND_MORE</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_RUN_COUNTS</source>
        <translation>Konvertiert: %1, übersprungen: %2, fehlgeschlagen: %3</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_RUN_STOPPED</source>
        <translation>Angehalten. Konvertiert: %1, fehlgeschlagen: %2, nicht konvertiert: %3</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_RUN_STOPPED_SKIPPED</source>
        <translation>Angehalten. Konvertiert: %1, übersprungen: %2, fehlgeschlagen: %3, nicht konvertiert: %4</translation>
    </message>
    <message>
        <source>IDS_TXT_NOTIFY_RUN_OVER</source>
        <translation>Konvertierung beendet</translation>
    </message>
    <message>
        <source>IDS_TXT_TIME_LEFT</source>
        <translation>noch %1</translation>
    </message>
    <message>
        <source>IDS_TXT_RUN_FILE_OF</source>
        <translation>Datei %1 von %2</translation>
    </message>
    <message>
        <source>IDS_TXT_RUN_LESS_THAN_MINUTE</source>
        <translation>Datei %1 von %2, noch weniger als eine Minute</translation>
    </message>
    <message>
        <source>IDS_TXT_RUN_ABOUT_MINUTES</source>
        <translation>Datei %1 von %2, noch etwa %3 Min.</translation>
    </message>
    <message>
        <source>IDS_TXT_RUN_ABOUT_HOURS</source>
        <translation>Datei %1 von %2, noch etwa %3 Std. %4 Min.</translation>
    </message>
    <message>
        <source>IDS_TXT_INHIBIT_REASON</source>
        <translation>Filme werden konvertiert</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_WRITE</source>
        <translation>Schreibfehler: %1</translation>
    </message>
    <message>
        <source>IDS_TXT_AUDIO_NONE</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>IDS_TXT_TIP_PAUSE</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>IDS_TXT_TIP_RESUME</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>IDS_TXT_TIP_REMOVE</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_FOLDER_REPLACED</source>
        <translation>Zielordner neu angelegt</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_FOLDER_REPLACED</source>
        <translation>fehlgeschlagen: der Zielordner wurde während der Konvertierung gelöscht und neu angelegt</translation>
    </message>
    <message>
        <source>IDS_TXT_REASON_DAMAGED</source>
        <translation>beschädigte Quelle (%1)</translation>
    </message>
    <message>
        <source>IDS_TXT_DECODING_ERRORS_AT</source>
        <translation>Dekodierfehler bei %1</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS_SALVAGED</source>
        <translation>Mit Dekodierfehlern konvertiert: %1 s von %2 s</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_DAMAGED</source>
        <translation>Die Quelldatei ist beschädigt: Teile davon lassen sich nicht dekodieren. So weit wie lesbar konvertieren?</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_SALVAGE</source>
        <translation>&amp;Lesbares konvertieren</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_EMPTY</source>
        <translation>leere Datei</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_BEING_WRITTEN</source>
        <translation>wird noch geschrieben: erneut versuchen, wenn das Kopieren beendet ist</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS_BEING_WRITTEN</source>
        <translation>Wird noch kopiert: wartet, bis das Kopieren beendet ist</translation>
    </message>
    <message>
        <source>IDS_TXT_SOURCE_NO_INDEX</source>
        <translation>Aufnahme abgebrochen (kein Index)</translation>
    </message>
    <message>
        <source>IDS_CLI_FAILED_DAMAGED</source>
        <translation>fehlgeschlagen: beschädigte Quelle</translation>
    </message>
    <message>
        <source>IDS_CLI_SALVAGED</source>
        <translation>mit Dekodierfehlern umgewandelt: %1 s von %2 s: %3</translation>
    </message>
    <message>
        <source>IDS_CLI_SUMMARY_SALVAGED</source>
        <translation>%1 mit Dekodierfehlern umgewandelt</translation>
    </message>
    <message>
        <source>IDS_CLI_FOLDER_NO_MOVIES</source>
        <translation>keine Filmdateien in %1</translation>
    </message>
    <message>
        <source>IDS_TXT_STATUS_CONVERTED_BEFORE</source>
        <translation>Bereits konvertiert</translation>
    </message>
    <message>
        <source>IDS_TXT_CONVERTED_BEFORE_TIP</source>
        <translation>Bereits konvertiert: %1</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_RUN_COUNT_BEFORE</source>
        <translation>, bereits konvertiert: %1</translation>
    </message>
    <message>
        <source>IDS_TXT_CARD_ALL_CONVERTED</source>
        <translation>Alle %1 Clips dieser Karte sind konvertiert und geprüft</translation>
    </message>
    <message>
        <source>IDS_TXT_CARD_NOT_ALL_CONVERTED</source>
        <translation>%1 von %2 Clips dieser Karte sind konvertiert und geprüft; noch nicht: %3</translation>
    </message>
    <message>
        <source>IDS_CLI_ALREADY_CONVERTED</source>
        <translation>bereits umgewandelt: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_SUMMARY_ALREADY</source>
        <translation>%1 bereits umgewandelt</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_CHECK_FOLDER</source>
        <translation>der Ausgabeordner ist kein Ordner: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_CONVERTED</source>
        <translation>umgewandelt: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_NOT_CONVERTED</source>
        <translation>nicht umgewandelt</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_MISSING</source>
        <translation>Ausgabe fehlt: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_CHANGED</source>
        <translation>Ausgabe verändert: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_SUMMARY</source>
        <translation>%1 von %2 Clips umgewandelt, %3 nicht umgewandelt, %4 Ausgabe fehlt, %5 Ausgabe verändert, %6 nicht lesbar</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_SAFE</source>
        <translation>Jeder Clip hat eine geprüfte Ausgabe.</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_SALVAGED</source>
        <translation>gerettet: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_SOURCE_CHANGED</source>
        <translation>Quelle verändert: %1</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_SUMMARY_MORE</source>
        <translation>%1 gerettet, %2 Quelle verändert</translation>
    </message>
    <message>
        <source>IDS_CLI_CHECK_SAFE_THOROUGH</source>
        <translation>Jeder Clip hat eine geprüfte Ausgabe, ganz und fehlerfrei dekodiert.</translation>
    </message>
    <message>
        <source>IDS_BTN_ADD_FOLDER</source>
        <translation>Ordner hinzufügen…</translation>
    </message>
    <message>
        <source>IDS_TXT_ADD_FOLDER_TITLE</source>
        <translation>Einen Ordner oder eine Karte hinzufügen</translation>
    </message>
    <message>
        <source>IDS_MENU_CONVERT_AGAIN</source>
        <translation>Erneut konvertieren</translation>
    </message>
    <message>
        <source>IDS_PREF_LAYOUT</source>
        <translation>Ausgabedateien:</translation>
    </message>
    <message>
        <source>IDS_PREF_LAYOUT_FLAT</source>
        <translation>Alle im Zielordner</translation>
    </message>
    <message>
        <source>IDS_PREF_LAYOUT_PER_CARD</source>
        <translation>Ein Ordner je Karte</translation>
    </message>
    <message>
        <source>IDS_PREF_LAYOUT_MIRROR</source>
        <translation>Ein Ordner je Karte, mit den Ordnern der Karte</translation>
    </message>
    <message>
        <source>IDS_TXT_AUDIO_TRACKS</source>
        <translation>%1 Spuren</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_NOT_JOINED</source>
        <translation>nicht verbunden: %1</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_MISSING</source>
        <translation>Teil %1 fehlt</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_NOT_FIRST</source>
        <translation>der erste Teil %1 fehlt</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_OTHER_SIZE</source>
        <translation>andere Bildgröße als %1</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_OTHER_RATE</source>
        <translation>andere Bildrate als %1</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_OTHER_CODECS</source>
        <translation>andere Codecs oder Spuren als %1</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_TIMECODE_GAP</source>
        <translation>der Timecode setzt %1 nicht fort</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_ROW</source>
        <translation>%1 + %2 Teile</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_ROW_ONE</source>
        <translation>%1 + 1 Teil</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_CHAPTERS</source>
        <translation>eine Aufnahme aus %1 Teilen:</translation>
    </message>
    <message>
        <source>IDS_TXT_TAKE_SPLIT</source>
        <translation>In Teile aufteilen</translation>
    </message>
    <message>
        <source>IDS_TXT_LEFT_OUT</source>
        <translation>weggelassen: %1</translation>
    </message>
    <message>
        <source>IDS_TXT_DATA_TRACK</source>
        <translation>1 Datenspur (%1)</translation>
    </message>
    <message>
        <source>IDS_TXT_DATA_TRACKS</source>
        <translation>%1 Datenspuren (%2)</translation>
    </message>
    <message>
        <source>IDS_TXT_COVER_ART</source>
        <translation>das Titelbild</translation>
    </message>
    <message>
        <source>IDS_TXT_COVER_ARTS</source>
        <translation>%1 Titelbilder</translation>
    </message>
    <message>
        <source>IDS_TXT_TITLES_TRACK</source>
        <translation>1 Untertitelspur (%1)</translation>
    </message>
    <message>
        <source>IDS_TXT_TITLES_TRACKS</source>
        <translation>%1 Untertitelspuren (%2)</translation>
    </message>
    <message>
        <source>IDS_TXT_RESTORE_TABLE</source>
        <translation>Die %1 Dateien vom letzten Mal wiederherstellen?</translation>
    </message>
    <message>
        <source>IDS_TXT_RESTORE_TABLE_ONE</source>
        <translation>Die Datei vom letzten Mal wiederherstellen?</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_RESTORE</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_START_EMPTY</source>
        <translation>Leer beginnen</translation>
    </message>
    <message>
        <source>IDS_TXT_SAVED_TABLE_SET_ASIDE</source>
        <translation>Die Liste der Dateien vom letzten Mal, %1, wurde nicht gelesen: %2. Sie wurde nach %3 verschoben; das Fenster beginnt mit einer leeren Liste.</translation>
    </message>
    <message>
        <source>IDS_TXT_SAVED_TABLE_LEFT</source>
        <translation>Die Liste der Dateien vom letzten Mal, %1, wurde nicht gelesen: %2. Sie ließ sich nicht beiseitelegen und bleibt, wie sie ist; das Fenster beginnt mit einer leeren Liste.</translation>
    </message>
    <message>
        <source>IDS_TXT_SAVED_TABLE_LINK</source>
        <translation>sie ist eine symbolische Verknüpfung</translation>
    </message>
    <message>
        <source>IDS_TXT_SAVED_TABLE_NOT_A_FILE</source>
        <translation>sie ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>IDS_TXT_SAVED_TABLE_TOO_LARGE</source>
        <translation>sie ist größer als %1 MiB</translation>
    </message>
    <message>
        <source>IDS_PREFS_DAMAGED</source>
        <translation>Beschädigte Quelldateien:</translation>
    </message>
    <message>
        <source>IDS_PREFS_DAMAGED_ASK</source>
        <translation>Jedes Mal fragen</translation>
    </message>
    <message>
        <source>IDS_PREFS_DAMAGED_SALVAGE</source>
        <translation>So weit wie lesbar konvertieren</translation>
    </message>
    <message>
        <source>IDS_PREFS_DAMAGED_SKIP</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>IDS_PREFS_PRIORITY</source>
        <translation>Encoder laufen:</translation>
    </message>
    <message>
        <source>IDS_PREFS_PRIORITY_LOW</source>
        <translation>Hinter anderer Arbeit</translation>
    </message>
    <message>
        <source>IDS_PREFS_PRIORITY_NORMAL</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>IDS_PREFS_DAMAGED_STOP</source>
        <translation>Den Durchlauf anhalten</translation>
    </message>
    <message>
        <source>IDS_CLI_ERR_STDOUT_CLOSED</source>
        <translation>die Standardausgabe ist geschlossen</translation>
    </message>
    <message>
        <source>IDS_APP_NO_DISPLAY</source>
        <translation>Das Fenster kann nicht geöffnet werden: keine Anzeige (DISPLAY und WAYLAND_DISPLAY sind nicht gesetzt oder antworten nicht); reelvane-cli konvertiert im Terminal</translation>
    </message>
    <message>
        <source>IDS_TXT_OUTFOLDER_MISSING</source>
        <translation>Der Zielordner %1 existiert nicht. Wählen Sie einen mit „Ordner wählen…“.</translation>
    </message>
    <message>
        <source>IDS_PREFS_AT_ONCE_AUTO_NOTE</source>
        <translation>Automatisch beginnt mit einer Konvertierung und nimmt eine weitere hinzu, solange Kerne unbeschäftigt bleiben und der freie Speicher für eine weitere reicht.</translation>
    </message>
    <message>
        <source>IDS_PREFS_APPLY_NEXT</source>
        <translation>Änderungen werden sofort gespeichert und gelten ab dem nächsten Konvertieren.</translation>
    </message>
    <message>
        <source>IDS_TXT_TICK_HEADER</source>
        <translation>Wahl</translation>
    </message>
    <message>
        <source>IDS_TXT_TICK_TIP</source>
        <translation>Abgehakte Zeilen nimmt „Entfernen“ heraus, und die Qualitätsliste über der Tabelle stellt sie ein. Jede wartende Zeile wird konvertiert, abgehakt oder nicht.</translation>
    </message>
    <message>
        <source>IDS_TXT_SDCARD_DELAY_FILE</source>
        <translation>Die Datei %1 liegt auf einer Speicherkarte. Das Lesen von der Karte kann langsam sein.</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_STOP_ADDING</source>
        <translation>Hinzufügen beenden</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_ADD</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>IDS_TXT_NEWVERSION_NAMED</source>
        <translation>Reelvane %1 ist verfügbar (dies ist %2). Das Installationsprogramm jetzt herunterladen?</translation>
    </message>
    <message>
        <source>IDS_BTN_DOWNLOAD</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>IDS_BTN_NOT_NOW</source>
        <translation>Nicht jetzt</translation>
    </message>
    <message>
        <source>IDS_TXT_FILES_WAITING</source>
        <translation>(%1 weitere warten aufs Hinzufügen)</translation>
    </message>
    <message>
        <source>IDS_TXT_POPUP_STOPCONVERTING_FILES</source>
        <translation>Was von %1 schon konvertiert ist, wird gelöscht; die Quelldateien bleiben unberührt.</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_STOP_CONVERTING</source>
        <translation>Konvertierung beenden</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_REMOVE_ROWS</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>IDS_BTN_POPUP_GO_ON</source>
        <translation>Weiter konvertieren</translation>
    </message>
</context>
</TS>
