<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Commands</name>
    <message>
        <source>Ctrl+Z, Backspace</source>
        <translation>Strg+Z, Rücktaste</translation>
    </message>
    <message>
        <source>take back the last move</source>
        <translation>den letzten Zug zurücknehmen</translation>
    </message>
    <message>
        <source>Ctrl+Shift+Z, Ctrl+Y</source>
        <translation>Strg+Umschalt+Z, Strg+Y</translation>
    </message>
    <message>
        <source>make it again</source>
        <translation>ihn wiederholen</translation>
    </message>
    <message>
        <source>H</source>
        <translation>H</translation>
    </message>
    <message>
        <source>hint: the next move of a shortest solution, with the moves still to go</source>
        <translation>Tipp: der nächste Zug einer kürzesten Lösung, mit den noch fehlenden Zügen</translation>
    </message>
    <message>
        <source>Shift+S</source>
        <translation>Umschalt+S</translation>
    </message>
    <message>
        <source>show the solution from here, a move every half second; any key or click stops it</source>
        <translation>die Lösung von hier an zeigen, alle halbe Sekunde ein Zug; jede Taste und jeder Klick hält sie an</translation>
    </message>
    <message>
        <source>Page Down, Page Up</source>
        <translation>Bild ab, Bild auf</translation>
    </message>
    <message>
        <source>next puzzle, previous puzzle; Ctrl+Z right after brings back the game you left</source>
        <translation>nächstes Rätsel, voriges Rätsel; Strg+Z gleich danach holt das verlassene Spiel zurück</translation>
    </message>
    <message>
        <source>previous puzzle</source>
        <translation>voriges Rätsel</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Your Bests: every puzzle&apos;s fewest possible moves, your fewest and your quickest</source>
        <translation>Ihre Bestwerte: die wenigsten möglichen Züge jedes Rätsels, Ihre wenigsten und Ihre schnellste Zeit</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>the list of keys</source>
        <translation>die Liste der Tasten</translation>
    </message>
    <message>
        <source>play again</source>
        <translation>neu beginnen</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>about the game</source>
        <translation>über das Spiel</translation>
    </message>
    <message>
        <source>world records on the internet</source>
        <translation>Weltrekorde im Internet</translation>
    </message>
    <message>
        <source>Arrow keys</source>
        <translation>Pfeiltasten</translation>
    </message>
    <message>
        <source>move the cursor over the board; slide a picked-up block</source>
        <translation>den Cursor über das Brett bewegen; einen aufgenommenen Block schieben</translation>
    </message>
    <message>
        <source>Space, Enter</source>
        <translation>Leertaste, Eingabe</translation>
    </message>
    <message>
        <source>pick up the block under the cursor; put it down (one move if its cell changed)</source>
        <translation>den Block unter dem Cursor aufnehmen; ihn absetzen (ein Zug, wenn sich sein Feld geändert hat)</translation>
    </message>
    <message>
        <source>Escape</source>
        <translation>Escape</translation>
    </message>
    <message>
        <source>put the picked-up block back</source>
        <translation>den aufgenommenen Block zurücklegen</translation>
    </message>
    <message>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <source>Puzzles: the packs of puzzles, with their fewest possible moves and your best; choose one to play it</source>
        <translation>Rätsel: die Rätselsammlungen mit den wenigsten möglichen Zügen und Ihrem besten Ergebnis; wählen Sie eines, um es zu spielen</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>the editor: make a position, see whether and in how few moves it can be won, save it to your pack</source>
        <translation>der Editor: eine Stellung bauen, sehen, ob und in wie wenigen Zügen sie zu gewinnen ist, und sie in Ihre Sammlung speichern</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>developed by Kestrin</source>
        <translation>entwickelt von Kestrin</translation>
    </message>
    <message>
        <source>Visit our web site</source>
        <translation>Besuche unsere Website</translation>
    </message>
    <message>
        <source>Rule of the Game: Put the 2x2 block into the shaded area to win.</source>
        <translation>Spielregel: Bringe den 2x2-Block in das schraffierte Feld, um zu gewinnen.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About Me</source>
        <translation>Über Morvask</translation>
    </message>
    <message>
        <source>A sleeping animal</source>
        <translation>Ein schlafendes Tier</translation>
    </message>
</context>
<context>
    <name>TAssist</name>
    <message>
        <source>Your win could not be kept among your bests: %1.</source>
        <translation>Ihr Sieg konnte nicht unter Ihren Bestwerten gespeichert werden: %1.</translation>
    </message>
    <message>
        <source>Your bests could not be read: %1.</source>
        <translation>Ihre Bestwerte konnten nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <source>1 move to go</source>
        <translation>noch 1 Zug</translation>
    </message>
    <message>
        <source>%1 moves to go</source>
        <translation>noch %1 Züge</translation>
    </message>
</context>
<context>
    <name>TBestsWindow</name>
    <message>
        <source>Your Bests</source>
        <translation>Ihre Bestwerte</translation>
    </message>
    <message>
        <source>Puzzle</source>
        <translation>Rätsel</translation>
    </message>
    <message>
        <source>Fewest possible</source>
        <translation>Wenigste mögliche</translation>
    </message>
    <message>
        <source>Your fewest</source>
        <translation>Ihre wenigsten</translation>
    </message>
    <message>
        <source>Your quickest</source>
        <translation>Ihre schnellste</translation>
    </message>
    <message>
        <source>Optimum</source>
        <translation>Optimum</translation>
    </message>
    <message>
        <source>Puzzle %1</source>
        <translation>Rätsel %1</translation>
    </message>
</context>
<context>
    <name>TConfigForm</name>
    <message>
        <source>Block Style</source>
        <translation>Blockdarstellung</translation>
    </message>
    <message>
        <source>Vuvidi</source>
        <translation>Vuvidi</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>Sound Effects</source>
        <translation>Klangeffekte</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>AN</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>AUS</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Letters and outlines on blocks</source>
        <translation>Buchstaben und Umrisse auf Blöcken</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Do not make changes</source>
        <translation>Nichts ändern</translation>
    </message>
    <message>
        <source>Confirm changes</source>
        <translation>Änderungen übernehmen</translation>
    </message>
    <message>
        <source>Shows each block&apos;s letter and a clear outline, for telling the blocks apart without their colours</source>
        <translation>Zeigt auf jedem Block seinen Buchstaben und einen deutlichen Umriss, damit die Blöcke auch ohne ihre Farben zu unterscheiden sind</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Morvask</source>
        <translation>Morvask</translation>
    </message>
    <message>
        <source>Select Game:</source>
        <translation>Spiel wählen:</translation>
    </message>
    <message>
        <source>Puzzle %1</source>
        <translation>Rätsel %1</translation>
    </message>
    <message>
        <source>Select Game</source>
        <translation>Spiel wählen</translation>
    </message>
    <message>
        <source>Play again</source>
        <translation>Neu beginnen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Cfg</source>
        <translation>Einst.</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>World Records in Internet</source>
        <translation>Weltrekorde im Internet</translation>
    </message>
    <message>
        <source>WR</source>
        <translation>WR</translation>
    </message>
    <message>
        <source>Board</source>
        <translation>Spielbrett</translation>
    </message>
    <message>
        <source>Level: %1</source>
        <translation>Stufe: %1</translation>
    </message>
    <message>
        <source>Puzzle Solved!</source>
        <translation>Rätsel gelöst!</translation>
    </message>
    <message>
        <source>Puzzle: unsolved</source>
        <translation>Rätsel: ungelöst</translation>
    </message>
    <message>
        <source>left</source>
        <translation>links</translation>
    </message>
    <message>
        <source>right</source>
        <translation>rechts</translation>
    </message>
    <message>
        <source>up</source>
        <translation>oben</translation>
    </message>
    <message>
        <source>down</source>
        <translation>unten</translation>
    </message>
    <message>
        <source>Block %1 moved %2 by %3. Moves: %4</source>
        <translation>Block %1 um %3 nach %2 geschoben. Züge: %4</translation>
    </message>
    <message>
        <source>Puzzle Solved! Moves: %1</source>
        <translation>Rätsel gelöst! Züge: %1</translation>
    </message>
    <message>
        <source>Puzzle %1 from the start</source>
        <translation>Rätsel %1 von vorn</translation>
    </message>
    <message>
        <source>Block %1 cannot move %2</source>
        <translation>Block %1 kann nicht nach %2</translation>
    </message>
    <message>
        <source>block %1, %2 by %3, column %4, row %5</source>
        <translation>Block %1, %2 mal %3, Spalte %4, Zeile %5</translation>
    </message>
    <message>
        <source>cursor, column %1, row %2</source>
        <translation>Cursor, Spalte %1, Zeile %2</translation>
    </message>
    <message>
        <source>picked up: %1</source>
        <translation>aufgenommen: %1</translation>
    </message>
    <message>
        <source>Moves: %1</source>
        <translation>Züge: %1</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>THelpWindow</name>
    <message>
        <source>Morvask Help</source>
        <translation>Morvask-Hilfe</translation>
    </message>
    <message>
        <source>Drag the blocks with the mouse, or play with the keys. Bring the 2 x 2 block into the shaded area to win.</source>
        <translation>Ziehen Sie die Blöcke mit der Maus oder spielen Sie mit den Tasten. Bringen Sie den 2 x 2-Block in den schraffierten Bereich, um zu gewinnen.</translation>
    </message>
    <message>
        <source>A hint or the solution shown keeps that game off Your Bests and the records.</source>
        <translation>Ein Tipp oder die gezeigte Lösung hält dieses Spiel aus Ihren Bestwerten und den Rekorden heraus.</translation>
    </message>
</context>
<context>
    <name>TRecordFile</name>
    <message>
        <source>File not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Ungültiger Dateiname</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Zu viele offene Dateien</translation>
    </message>
    <message>
        <source>File access denied</source>
        <translation>Dateizugriff verweigert</translation>
    </message>
    <message>
        <source>Read beyond end of file</source>
        <translation>Lesen über das Dateiende hinaus</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Datenträger voll</translation>
    </message>
    <message>
        <source>I/O error %1</source>
        <translation>E/A-Fehler %1</translation>
    </message>
</context>
<context>
    <name>TSocket</name>
    <message>
        <source>No Error</source>
        <translation>Kein Fehler</translation>
    </message>
    <message>
        <source>Interrupted system call</source>
        <translation>Systemaufruf unterbrochen</translation>
    </message>
    <message>
        <source>Bad file number</source>
        <translation>Ungültige Dateinummer</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Bad address</source>
        <translation>Ungültige Adresse</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>Ungültiges Argument</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Zu viele offene Dateien</translation>
    </message>
    <message>
        <source>Operation would block</source>
        <translation>Vorgang würde blockieren</translation>
    </message>
    <message>
        <source>Operation now in progress</source>
        <translation>Vorgang läuft jetzt</translation>
    </message>
    <message>
        <source>Operation already in progress</source>
        <translation>Vorgang läuft bereits</translation>
    </message>
    <message>
        <source>Socket operation on non-socket</source>
        <translation>Socket-Vorgang auf einem Nicht-Socket</translation>
    </message>
    <message>
        <source>Destination address required</source>
        <translation>Zieladresse erforderlich</translation>
    </message>
    <message>
        <source>Message too long</source>
        <translation>Nachricht zu lang</translation>
    </message>
    <message>
        <source>Protocol wrong type for socket</source>
        <translation>Falscher Protokolltyp für den Socket</translation>
    </message>
    <message>
        <source>Protocol not available</source>
        <translation>Protokoll nicht verfügbar</translation>
    </message>
    <message>
        <source>Protocol not supported</source>
        <translation>Protokoll nicht unterstützt</translation>
    </message>
    <message>
        <source>Socket type not supported</source>
        <translation>Socket-Typ nicht unterstützt</translation>
    </message>
    <message>
        <source>Operation not supported on socket</source>
        <translation>Vorgang auf dem Socket nicht unterstützt</translation>
    </message>
    <message>
        <source>Protocol family not supported</source>
        <translation>Protokollfamilie nicht unterstützt</translation>
    </message>
    <message>
        <source>Address family not supported by protocol family</source>
        <translation>Adressfamilie von der Protokollfamilie nicht unterstützt</translation>
    </message>
    <message>
        <source>Address already in use</source>
        <translation>Adresse wird bereits verwendet</translation>
    </message>
    <message>
        <source>Address not available</source>
        <translation>Adresse nicht verfügbar</translation>
    </message>
    <message>
        <source>Network is down</source>
        <translation>Netzwerk ist nicht aktiv</translation>
    </message>
    <message>
        <source>Network is unreachable</source>
        <translation>Netzwerk ist nicht erreichbar</translation>
    </message>
    <message>
        <source>Network dropped connection on reset</source>
        <translation>Netzwerk hat die Verbindung beim Zurücksetzen getrennt</translation>
    </message>
    <message>
        <source>Connection aborted</source>
        <translation>Verbindung abgebrochen</translation>
    </message>
    <message>
        <source>Connection reset by peer</source>
        <translation>Verbindung von der Gegenseite zurückgesetzt</translation>
    </message>
    <message>
        <source>No buffer space available</source>
        <translation>Kein Pufferspeicher verfügbar</translation>
    </message>
    <message>
        <source>Socket is already connected</source>
        <translation>Socket ist bereits verbunden</translation>
    </message>
    <message>
        <source>Socket is not connected</source>
        <translation>Socket ist nicht verbunden</translation>
    </message>
    <message>
        <source>Can&apos;t send after socket shutdown</source>
        <translation>Senden nach dem Schließen des Sockets nicht möglich</translation>
    </message>
    <message>
        <source>Too many references: can&apos;t splice</source>
        <translation>Zu viele Verweise: Verbinden nicht möglich</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>Zeitüberschreitung der Verbindung</translation>
    </message>
    <message>
        <source>Connection refused</source>
        <translation>Verbindung abgelehnt</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Zu viele Ebenen symbolischer Verknüpfungen</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>Dateiname zu lang</translation>
    </message>
    <message>
        <source>Host is down</source>
        <translation>Host ist nicht aktiv</translation>
    </message>
    <message>
        <source>No route to host</source>
        <translation>Keine Route zum Host</translation>
    </message>
    <message>
        <source>Directory not empty</source>
        <translation>Verzeichnis nicht leer</translation>
    </message>
    <message>
        <source>Too many processes</source>
        <translation>Zu viele Prozesse</translation>
    </message>
    <message>
        <source>Too many users</source>
        <translation>Zu viele Benutzer</translation>
    </message>
    <message>
        <source>Disc quota exceeded</source>
        <translation>Speicherkontingent überschritten</translation>
    </message>
    <message>
        <source>Stale NFS file handle</source>
        <translation>Veralteter NFS-Datei-Handle</translation>
    </message>
    <message>
        <source>Too many levels of remote in path</source>
        <translation>Zu viele entfernte Ebenen im Pfad</translation>
    </message>
    <message>
        <source>Network sub-system is unusable</source>
        <translation>Netzwerk-Subsystem ist nicht benutzbar</translation>
    </message>
    <message>
        <source>WinSock DLL cannot support this application</source>
        <translation>Die Socket-Bibliothek kann diese Anwendung nicht unterstützen</translation>
    </message>
    <message>
        <source>WinSock not initialized</source>
        <translation>Socket-Bibliothek nicht initialisiert</translation>
    </message>
    <message>
        <source>Host not found</source>
        <translation>Host nicht gefunden</translation>
    </message>
    <message>
        <source>Non-authoritative host not found</source>
        <translation>Host nicht gefunden (nicht autoritativ)</translation>
    </message>
    <message>
        <source>Non-recoverable error</source>
        <translation>Nicht behebbarer Fehler</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>Keine Daten</translation>
    </message>
    <message>
        <source>Not a WinSock error</source>
        <translation>Kein Socket-Fehler</translation>
    </message>
</context>
<context>
    <name>TTimerThread</name>
    <message>
        <source>Unknown error.</source>
        <translation>Unbekannter Fehler.</translation>
    </message>
</context>
<context>
    <name>TWinMessage</name>
    <message>
        <source>Your name cannot be sent as it is: the records site takes only Western European letters and signs, not %1.</source>
        <translation>Ihr Name kann so nicht gesendet werden: Die Rekordseite nimmt nur westeuropäische Buchstaben und Zeichen an, nicht %1.</translation>
    </message>
    <message>
        <source>WinMessage</source>
        <translation>Gewonnen</translation>
    </message>
    <message>
        <source>Congratulation!</source>
        <translation>Glückwunsch!</translation>
    </message>
    <message>
        <source>xx steps.</source>
        <translation>xx Züge.</translation>
    </message>
    <message>
        <source>You may now signup your record through Internet.</source>
        <translation>Sie können Ihren Rekord jetzt im Internet eintragen.</translation>
    </message>
    <message>
        <source>Your name:</source>
        <translation>Ihr Name:</translation>
    </message>
    <message>
        <source>Do not submit</source>
        <translation>Nicht senden</translation>
    </message>
    <message>
        <source>Just close this window</source>
        <translation>Nur dieses Fenster schließen</translation>
    </message>
    <message>
        <source>Confirm to submit</source>
        <translation>Senden bestätigen</translation>
    </message>
    <message>
        <source> You must have Internet ready to submit record</source>
        <translation> Zum Senden des Rekords brauchen Sie eine Internetverbindung</translation>
    </message>
    <message>
        <source>. . . Connecting to Internet . . . Please Wait . . .</source>
        <translation>. . . Verbinde mit dem Internet . . . Bitte warten . . .</translation>
    </message>
    <message>
        <source>You&apos;ve finished this puzzle in %1 steps.</source>
        <translation>Sie haben dieses Rätsel in %1 Zügen gelöst.</translation>
    </message>
    <message>
        <source>You have not filled in your name.</source>
        <translation>Sie haben Ihren Namen nicht eingetragen.</translation>
    </message>
    <message>
        <source>Your record has been sent to the server.<byte value="xd"/>
You may wish to visit our web site to check out your ranking.</source>
        <translation>Ihr Rekord wurde an den Server gesendet.<byte value="xd"/>
Auf unserer Website können Sie Ihre Platzierung nachsehen.</translation>
    </message>
    <message>
        <source>The server did not accept your record: no answer</source>
        <translation>Der Server hat Ihren Rekord nicht angenommen: keine Antwort</translation>
    </message>
    <message>
        <source>The server did not accept your record: %1 %2</source>
        <translation>Der Server hat Ihren Rekord nicht angenommen: %1 %2</translation>
    </message>
    <message>
        <source>Your record may not have been stored: the server&apos;s answer %1</source>
        <translation>Ihr Rekord wurde vielleicht nicht gespeichert: die Antwort des Servers %1</translation>
    </message>
    <message>
        <source>Cannot connect server. %1</source>
        <translation>Keine Verbindung zum Server. %1</translation>
    </message>
</context>
<context>
    <name>Time</name>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
</context>
</TS>
