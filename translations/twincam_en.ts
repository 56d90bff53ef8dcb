<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>TFCameraProperties</name>
    <message>
        <source>Auge und Drehpunkt dürfen nicht gleich sein.</source>
        <translation>The eye and the point of rotation must differ.</translation>
    </message>
    <message>
        <source>Oben darf nicht null sein und nicht in Blickrichtung zeigen.</source>
        <translation>Up must be neither zero nor along the direction of view.</translation>
    </message>
    <message>
        <source>Kamera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Beide Kameras platzieren:</source>
        <translation>Place both cameras:</translation>
    </message>
    <message>
        <source>X:</source>
        <translation>X:</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>Z:</source>
        <translation>Z:</translation>
    </message>
    <message>
        <source>Auge</source>
        <translation>Eye</translation>
    </message>
    <message>
        <source>Drehpunkt</source>
        <translation>Pivot</translation>
    </message>
    <message>
        <source>Oben</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>&amp;schließen</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>&amp;reset</source>
        <translation>&amp;Reset</translation>
    </message>
    <message>
        <source>&amp;anwenden</source>
        <translation>&amp;Apply</translation>
    </message>
    <message>
        <source>Linke Kamera</source>
        <translation>Left camera</translation>
    </message>
    <message>
        <source>Rechte Kamera</source>
        <translation>Right camera</translation>
    </message>
    <message>
        <source>ja</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>nein</source>
        <translation>no</translation>
    </message>
    <message>
        <source>an</source>
        <translation>on</translation>
    </message>
    <message>
        <source>aus</source>
        <translation>off</translation>
    </message>
    <message>
        <source>Kameramatrix</source>
        <translation>Camera matrix</translation>
    </message>
    <message>
        <source>Inverse</source>
        <translation>Inverse</translation>
    </message>
    <message>
        <source>Achsen: %1, umgekehrt: %2</source>
        <translation>Axes: %1, inverted: %2</translation>
    </message>
    <message>
        <source>Szene</source>
        <translation>scene</translation>
    </message>
    <message>
        <source>Tempo: %1, Alt: %2, Shift: %3</source>
        <translation>Speed: %1, Alt: %2, Shift: %3</translation>
    </message>
</context>
<context>
    <name>TFLightProperties</name>
    <message>
        <source>Lichteinstellungen (linkes Panel)</source>
        <translation>Light settings (left panel)</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Richtung</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>X:</source>
        <translation>X:</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>Z:</source>
        <translation>Z:</translation>
    </message>
    <message>
        <source>W:</source>
        <translation>W:</translation>
    </message>
    <message>
        <source>Ambient</source>
        <translation>Ambient</translation>
    </message>
    <message>
        <source>Diffuse</source>
        <translation>Diffuse</translation>
    </message>
    <message>
        <source>Specular</source>
        <translation>Specular</translation>
    </message>
    <message>
        <source>Red:</source>
        <translation>Red:</translation>
    </message>
    <message>
        <source>Green:</source>
        <translation>Green:</translation>
    </message>
    <message>
        <source>Blue:</source>
        <translation>Blue:</translation>
    </message>
    <message>
        <source>Alpha</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <source>Cutoff</source>
        <translation>Cutoff</translation>
    </message>
    <message>
        <source>Quelle</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>Spotlight</source>
        <translation>Spotlight</translation>
    </message>
    <message>
        <source>Schatten</source>
        <translation>Shading</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>Flat</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Smooth</translation>
    </message>
    <message>
        <source>&amp;schließen</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>&amp;reset</source>
        <translation>&amp;Reset</translation>
    </message>
    <message>
        <source>&amp;anwenden</source>
        <translation>&amp;Apply</translation>
    </message>
</context>
<context>
    <name>TFMaterialProperties</name>
    <message>
        <source>Materialeigenschaften (linkes Panel)</source>
        <translation>Material properties (left panel)</translation>
    </message>
    <message>
        <source>Ambient</source>
        <translation>Ambient</translation>
    </message>
    <message>
        <source>Diffuse</source>
        <translation>Diffuse</translation>
    </message>
    <message>
        <source>Specular</source>
        <translation>Specular</translation>
    </message>
    <message>
        <source>Red:</source>
        <translation>Red:</translation>
    </message>
    <message>
        <source>Green:</source>
        <translation>Green:</translation>
    </message>
    <message>
        <source>Blue:</source>
        <translation>Blue:</translation>
    </message>
    <message>
        <source>Alpha</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <source>Oberflächen</source>
        <translation>Faces</translation>
    </message>
    <message>
        <source>Shininess</source>
        <translation>Shininess</translation>
    </message>
    <message>
        <source>Shining</source>
        <translation>Shining</translation>
    </message>
    <message>
        <source>Diffus</source>
        <translation>Diffuse</translation>
    </message>
    <message>
        <source>&amp;schließen</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>&amp;reset</source>
        <translation>&amp;Reset</translation>
    </message>
    <message>
        <source>&amp;anwenden</source>
        <translation>&amp;Apply</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>Front</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Front and Back</source>
        <translation>Front and Back</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>F1/?: Hilfe</source>
        <translation>F1/?: help</translation>
    </message>
    <message>
        <source>O: Modell öffnen</source>
        <translation>O: open a model</translation>
    </message>
    <message>
        <source>Esc: Laden abbrechen</source>
        <translation>Esc: stop loading</translation>
    </message>
    <message>
        <source>F5: neu laden</source>
        <translation>F5: reload</translation>
    </message>
    <message>
        <source>W: Darstellung</source>
        <translation>W: shading</translation>
    </message>
    <message>
        <source>V: Oben-Achse</source>
        <translation>V: up axis</translation>
    </message>
    <message>
        <source>.</source>
        <comment>thousands separator</comment>
        <translation>,</translation>
    </message>
    <message>
        <source>%1: %2 Punkte, Größe %3 (Einheiten der Datei), Mitte %4</source>
        <translation>%1: %2 points, size %3 (the file&apos;s units), centre %4</translation>
    </message>
    <message>
        <source>%1: %2, %3, %4, %5, Größe %6 (Einheiten der Datei)</source>
        <translation>%1: %2, %3, %4, %5, size %6 (the file&apos;s units)</translation>
    </message>
    <message>
        <source>1 Dreieck</source>
        <translation>1 triangle</translation>
    </message>
    <message>
        <source>%1 Dreiecke</source>
        <translation>%1 triangles</translation>
    </message>
    <message>
        <source>1 Ecke</source>
        <translation>1 vertex</translation>
    </message>
    <message>
        <source>%1 Ecken</source>
        <translation>%1 vertices</translation>
    </message>
    <message>
        <source>1 Netz</source>
        <translation>1 mesh</translation>
    </message>
    <message>
        <source>%1 Netze</source>
        <translation>%1 meshes</translation>
    </message>
    <message>
        <source>1 Textur</source>
        <translation>1 texture</translation>
    </message>
    <message>
        <source>%1 Texturen</source>
        <translation>%1 textures</translation>
    </message>
    <message>
        <source>3D-Modelle (%1)</source>
        <translation>3D models (%1)</translation>
    </message>
    <message>
        <source>Alle Dateien (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Modell öffnen</source>
        <translation>Open model</translation>
    </message>
    <message>
        <source>zu groß für den Grafikspeicher</source>
        <translation>too large for the graphics memory</translation>
    </message>
    <message>
        <source>bewegen Sie die Maus auf das Panel...</source>
        <translation>move the mouse onto the panel...</translation>
    </message>
    <message>
        <source>Licht vor/nach Drehung</source>
        <translation>Light before/after rotation</translation>
    </message>
    <message>
        <source>vor</source>
        <translation>before</translation>
    </message>
    <message>
        <source>nach</source>
        <translation>after</translation>
    </message>
    <message>
        <source>Tasten:</source>
        <translation>Keys:</translation>
    </message>
    <message>
        <source>A/a: Szene ausrichten</source>
        <translation>A/a: align the scene</translation>
    </message>
    <message>
        <source>Shift: Drehen mit Taste</source>
        <translation>Shift: turn with keys</translation>
    </message>
    <message>
        <source>Pfeiltasten/PgUp/PgDn: Drehpunkt verschieben</source>
        <translation>Arrows/PgUp/PgDn: move the pivot</translation>
    </message>
    <message>
        <source>X/Y/Z: Achsendrehung ein/aus</source>
        <translation>X/Y/Z: axis rotation on/off</translation>
    </message>
    <message>
        <source>0: Drehpunkt initialisieren</source>
        <translation>0: pivot to the origin</translation>
    </message>
    <message>
        <source>I/i: Richtung umschalten</source>
        <translation>I/i: invert direction</translation>
    </message>
    <message>
        <source>U/u: Achsen umschalten</source>
        <translation>U/u: switch axes</translation>
    </message>
    <message>
        <source>D/d: Drehung ein/aus</source>
        <translation>D/d: rotation on/off</translation>
    </message>
    <message>
        <source>R/r: Reset</source>
        <translation>R/r: reset</translation>
    </message>
    <message>
        <source>L/M: Licht/Material</source>
        <translation>L/M: light/material</translation>
    </message>
    <message>
        <source>Bewegen (beschleunigen mit ALT/Strg):</source>
        <translation>Move (faster with Alt/Ctrl):</translation>
    </message>
    <message>
        <source>horizontal mit Maus rechts/links bei gedrückter linker Maustaste</source>
        <translation>horizontally: mouse right/left with the left button held</translation>
    </message>
    <message>
        <source>vertikal mit Maus hoch/runter bei gedrückter linker Maustaste</source>
        <translation>vertically: mouse up/down with the left button held</translation>
    </message>
    <message>
        <source>Bildschirmachse mit Mausrad</source>
        <translation>along the screen axis: mouse wheel</translation>
    </message>
    <message>
        <source>Drehen (beschleunigen mit ALT/Strg):</source>
        <translation>Turn (faster with Alt/Ctrl):</translation>
    </message>
    <message>
        <source>horizontal mit Maus rechts/links bei gedrückter rechter Maustaste</source>
        <translation>horizontally: mouse right/left with the right button held</translation>
    </message>
    <message>
        <source>vertikal mit Maus hoch/runter bei gedrückter rechter Maustaste</source>
        <translation>vertically: mouse up/down with the right button held</translation>
    </message>
    <message>
        <source>Bildschirmachse mit Mausrad bei gedrückter rechter Maustaste</source>
        <translation>about the screen axis: wheel with the right button held</translation>
    </message>
    <message>
        <source>fehlt: %1</source>
        <translation>missing: %1</translation>
    </message>
    <message>
        <source>nicht lesbar: %1</source>
        <translation>unreadable: %1</translation>
    </message>
    <message>
        <source>keine brauchbare Sky Box in %1</source>
        <translation>no usable sky box in %1</translation>
    </message>
    <message>
        <source> oder </source>
        <translation> or </translation>
    </message>
    <message>
        <source>lila Achse mit Maus rechts/links bei gedrückter linker Maustaste</source>
        <translation>purple axis: mouse right/left with the left button held</translation>
    </message>
    <message>
        <source>rote Achse mit Maus hoch/runter bei gedrückter linker Maustaste</source>
        <translation>red axis: mouse up/down with the left button held</translation>
    </message>
    <message>
        <source>blaue Achse mit Mausrad</source>
        <translation>blue axis: mouse wheel</translation>
    </message>
    <message>
        <source>lila Achse mit Maus rechts/links bei gedrückter rechter Maustaste</source>
        <translation>purple axis: mouse right/left with the right button held</translation>
    </message>
    <message>
        <source>rote Achse mit Maus hoch/runter bei gedrückter rechter Maustaste</source>
        <translation>red axis: mouse up/down with the right button held</translation>
    </message>
    <message>
        <source>blaue Achse mit Mausrad bei gedrückter rechter Maustaste</source>
        <translation>blue axis: wheel with the right button held</translation>
    </message>
    <message>
        <source>Sky Box aus %1 genommen: keine brauchbare in %2</source>
        <translation>sky box taken from %1: no usable one in %2</translation>
    </message>
    <message>
        <source>kein Ordner</source>
        <translation>not a folder</translation>
    </message>
    <message>
        <source>Ordner fehlt</source>
        <translation>folder missing</translation>
    </message>
    <message>
        <source>keine Schrift installiert: die Achsen bleiben ohne Beschriftung</source>
        <translation>no font installed: the axes go without labels</translation>
    </message>
    <message>
        <source>Objekt</source>
        <translation>Object</translation>
    </message>
    <message>
        <source>Rotationsachse</source>
        <translation>Axis of rotation</translation>
    </message>
    <message>
        <source>Doppelklick: Drehpunkt auf das Gezeigte setzen</source>
        <translation>double click: pivot onto what is shown there</translation>
    </message>
    <message>
        <source>F/f: einpassen</source>
        <translation>F/f: frame</translation>
    </message>
    <message>
        <source>S/s: Bild speichern</source>
        <translation>S/s: save picture</translation>
    </message>
    <message>
        <source>K/k: Kamera</source>
        <translation>K/k: camera</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Das Bild kann nicht in %1 gespeichert werden: %2</source>
        <translation>The picture cannot be saved in %1: %2</translation>
    </message>
    <message>
        <source>Bild gespeichert: %1</source>
        <translation>Picture saved: %1</translation>
    </message>
    <message>
        <source>nur %1 wird geöffnet, ein Modell auf einmal; die andere abgelegte Datei nicht</source>
        <translation>only %1 is opened, one model at a time; not the other dropped file</translation>
    </message>
    <message>
        <source>nur %1 wird geöffnet, ein Modell auf einmal; die %2 anderen abgelegten Dateien nicht</source>
        <translation>only %1 is opened, one model at a time; not the %2 other dropped files</translation>
    </message>
    <message>
        <source>Hilfe eingeklappt</source>
        <translation>Help folded away</translation>
    </message>
    <message>
        <source>Hilfe ausgeklappt</source>
        <translation>Help shown</translation>
    </message>
    <message>
        <source>Schattiert</source>
        <translation>Shaded</translation>
    </message>
    <message>
        <source>Schattiert mit Kanten</source>
        <translation>Shaded with edges</translation>
    </message>
    <message>
        <source>Drahtgitter</source>
        <translation>Wireframe</translation>
    </message>
    <message>
        <source>oben: %1</source>
        <translation>up: %1</translation>
    </message>
    <message>
        <source>Ansicht: vorn</source>
        <translation>View: front</translation>
    </message>
    <message>
        <source>Ansicht: hinten</source>
        <translation>View: back</translation>
    </message>
    <message>
        <source>Ansicht: rechts</source>
        <translation>View: right</translation>
    </message>
    <message>
        <source>Ansicht: links</source>
        <translation>View: left</translation>
    </message>
    <message>
        <source>Ansicht: oben</source>
        <translation>View: top</translation>
    </message>
    <message>
        <source>Ansicht: unten</source>
        <translation>View: bottom</translation>
    </message>
    <message>
        <source>kein Modell offen: die Szene bleibt</source>
        <translation>no model open: the scene stays</translation>
    </message>
    <message>
        <source>nur das Modell</source>
        <translation>Model alone</translation>
    </message>
    <message>
        <source>Modell mit Szene</source>
        <translation>Model with the scene</translation>
    </message>
    <message>
        <source>Hintergrund: Himmel</source>
        <translation>Background: sky</translation>
    </message>
    <message>
        <source>Hintergrund: einfarbig</source>
        <translation>Background: plain</translation>
    </message>
    <message>
        <source>Hintergrund: Verlauf</source>
        <translation>Background: gradient</translation>
    </message>
    <message>
        <source>orthografisch</source>
        <translation>Orthographic</translation>
    </message>
    <message>
        <source>perspektivisch</source>
        <translation>Perspective</translation>
    </message>
    <message>
        <source>Mausrad umgekehrt</source>
        <translation>Wheel reversed</translation>
    </message>
    <message>
        <source>Mausrad wieder normal</source>
        <translation>Wheel back to normal</translation>
    </message>
    <message>
        <source>, Mitte %1</source>
        <translation>, centre %1</translation>
    </message>
    <message>
        <source>Nur für Punktwolken</source>
        <translation>For point clouds only</translation>
    </message>
    <message>
        <source>Eye-Dome-Beleuchtung an</source>
        <translation>Eye-dome lighting on</translation>
    </message>
    <message>
        <source>Eye-Dome-Beleuchtung aus</source>
        <translation>Eye-dome lighting off</translation>
    </message>
    <message>
        <source>Punktgröße %1 px</source>
        <translation>Point size %1 px</translation>
    </message>
    <message>
        <source>Farben der Datei</source>
        <translation>The file&apos;s colours</translation>
    </message>
    <message>
        <source>Farben nach Intensität</source>
        <translation>Colours by intensity</translation>
    </message>
    <message>
        <source>Farben nach Höhe</source>
        <translation>Colours by height</translation>
    </message>
    <message>
        <source>Farben nach Klasse</source>
        <translation>Colours by class</translation>
    </message>
</context>
<context>
    <name>THelpWindow</name>
    <message>
        <source>twincam: Tasten und Maus</source>
        <translation>twincam: keys and mouse</translation>
    </message>
    <message>
        <source>Eingabe</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Wirkung</source>
        <translation>What it does</translation>
    </message>
    <message>
        <source>linke Maustaste + Ziehen</source>
        <translation>left button + drag</translation>
    </message>
    <message>
        <source>Kamera seitwärts und hoch/runter bewegen</source>
        <translation>move the camera sideways and up/down</translation>
    </message>
    <message>
        <source>Mausrad</source>
        <translation>wheel</translation>
    </message>
    <message>
        <source>entlang der Bildschirmachse bewegen; mit einem Modell: zum Gezeigten unter dem Mauszeiger hin zoomen (über dem Himmel zum Drehpunkt)</source>
        <translation>move along the screen axis; with a model open: zoom toward what is under the pointer (over the sky: toward the point of rotation)</translation>
    </message>
    <message>
        <source>rechte Maustaste + Ziehen</source>
        <translation>right button + drag</translation>
    </message>
    <message>
        <source>um den Drehpunkt drehen</source>
        <translation>turn about the point of rotation</translation>
    </message>
    <message>
        <source>rechte Maustaste + Mausrad</source>
        <translation>right button + wheel</translation>
    </message>
    <message>
        <source>um die Bildschirmachse rollen</source>
        <translation>roll about the screen axis</translation>
    </message>
    <message>
        <source>Doppelklick links auf Gezeichnetes</source>
        <translation>left double click on anything drawn</translation>
    </message>
    <message>
        <source>diesen Punkt zum Drehpunkt machen; das Bild bleibt (auf dem Himmel: nichts)</source>
        <translation>make that point the point of rotation; the picture stays (on the sky: nothing)</translation>
    </message>
    <message>
        <source>Alt oder Strg gedrückt</source>
        <translation>Alt, or Ctrl, held</translation>
    </message>
    <message>
        <source>sechzigfache Schritte beim Bewegen und Drehen, größere beim Zoomen</source>
        <translation>sixty-fold steps when moving and turning, larger ones when zooming</translation>
    </message>
    <message>
        <source>Pfeiltasten, Bild auf, Bild ab</source>
        <translation>arrow keys, Page Up, Page Down</translation>
    </message>
    <message>
        <source>Drehpunkt verschieben</source>
        <translation>move the point of rotation</translation>
    </message>
    <message>
        <source>Shift + Pfeiltasten / Bild auf / Bild ab</source>
        <translation>Shift + arrow keys / Page Up / Page Down</translation>
    </message>
    <message>
        <source>mit den Tasten drehen</source>
        <translation>turn with the keys</translation>
    </message>
    <message>
        <source>Drehpunkt zurück in den Ursprung</source>
        <translation>put the point of rotation back to the origin</translation>
    </message>
    <message>
        <source>Szene ausrichten</source>
        <translation>align the scene</translation>
    </message>
    <message>
        <source>Richtung umkehren</source>
        <translation>invert the direction</translation>
    </message>
    <message>
        <source>zwischen den Achsen der Kamera und der Szene umschalten</source>
        <translation>switch between the camera&apos;s axes and the scene&apos;s axes</translation>
    </message>
    <message>
        <source>Platzierung zurücksetzen</source>
        <translation>reset the placement</translation>
    </message>
    <message>
        <source>das Modell (sonst den Würfel) einpassen, die Blickrichtung bleibt</source>
        <translation>frame the model (else the cube), keeping the direction</translation>
    </message>
    <message>
        <source>Modelldatei öffnen (auch: eine Datei auf das Fenster ziehen)</source>
        <translation>open a model file (or drop one onto the window)</translation>
    </message>
    <message>
        <source>Modelldatei neu lesen, die Kameras bleiben; eine auf der Platte geänderte Datei wird von selbst neu gelesen</source>
        <translation>read the model file again, keeping the cameras; a file changed on disk is read again by itself</translation>
    </message>
    <message>
        <source>Modell schattiert, schattiert mit Kanten, als Drahtgitter</source>
        <translation>the model shaded, shaded with edges, as a wireframe</translation>
    </message>
    <message>
        <source>die Achse des Modells wechseln, die nach oben zeigt</source>
        <translation>change which of the model&apos;s axes points up</translation>
    </message>
    <message>
        <source>beide Ansichten nebeneinander als PNG im Bilderordner speichern</source>
        <translation>save both views side by side as a PNG in the pictures folder</translation>
    </message>
    <message>
        <source>automatische Drehung ein/aus</source>
        <translation>automatic rotation on/off</translation>
    </message>
    <message>
        <source>automatische Drehung um diese Achse ein/aus</source>
        <translation>automatic rotation about that axis on/off</translation>
    </message>
    <message>
        <source>Licht- und Materialdialog</source>
        <translation>the light and the material dialog</translation>
    </message>
    <message>
        <source>Kameradialog: beide Kameras ansehen und platzieren</source>
        <translation>the camera dialog: see and place both cameras</translation>
    </message>
    <message>
        <source>diese Hilfe</source>
        <translation>this help</translation>
    </message>
    <message>
        <source>nur das Modell: Würfel, Achsen, Kreuz und Beschriftung aus/ein</source>
        <translation>the model alone: cube, axes, cross and labels off/on</translation>
    </message>
    <message>
        <source>Hintergrund: Himmel, einfarbig dunkelgrau, Verlauf</source>
        <translation>background: sky, plain dark grey, gradient</translation>
    </message>
    <message>
        <source>Hilfetexte unter den Ansichten ein-/ausklappen; die Ansichten nehmen ihren Platz</source>
        <translation>fold the help texts below the views away or back; the views take their room</translation>
    </message>
    <message>
        <source>1, 3, 7 (Ziffernblock oder Zahlenreihe)</source>
        <translation>1, 3, 7 (keypad or top row)</translation>
    </message>
    <message>
        <source>das Modell von vorn, von rechts, von oben; mit Strg von hinten, von links, von unten</source>
        <translation>the model from the front, the right, the top; with Ctrl from the back, the left, the bottom</translation>
    </message>
    <message>
        <source>5 (Ziffernblock oder Zahlenreihe)</source>
        <translation>5 (keypad or top row)</translation>
    </message>
    <message>
        <source>orthografische/perspektivische Projektion</source>
        <translation>orthographic/perspective projection</translation>
    </message>
    <message>
        <source>Punktwolke: Farben der Datei, nach Intensität, Höhe, Klasse</source>
        <translation>Point cloud: the file&apos;s colours, by intensity, height, class</translation>
    </message>
    <message>
        <source>Punktwolke: Eye-Dome-Beleuchtung ein/aus</source>
        <translation>Point cloud: eye-dome lighting on/off</translation>
    </message>
    <message>
        <source>Punktwolke: Punkte größer, kleiner</source>
        <translation>Point cloud: larger, smaller points</translation>
    </message>
    <message>
        <source>Shift + Klick links auf Gezeichnetes</source>
        <translation>Shift + left click on anything drawn</translation>
    </message>
    <message>
        <source>mit einem Modell: messen; zwei Punkte geben den Abstand in den Einheiten der Datei, ein dritter beginnt neu (Shift + Ziehen bewegt wie Ziehen)</source>
        <translation>with a model: measure; two points give their distance in the file&apos;s units, a third starts anew (Shift + drag moves as a drag does)</translation>
    </message>
    <message>
        <source>das Lesen eines Modells abbrechen, sonst die Messung löschen</source>
        <translation>stop reading a model, else clear the measure</translation>
    </message>
    <message>
        <source>Schnitt durch den Drehpunkt: aus, quer zu X, Y, Z, zur Kamera gewandt (der Reihe nach)</source>
        <translation>cut the model open through the point of rotation: off, across X, Y, Z, facing the camera (in turn)</translation>
    </message>
</context>
<context>
    <name>TMeasure</name>
    <message>
        <source>,</source>
        <comment>decimal sign</comment>
        <translation>.</translation>
    </message>
    <message>
        <source>Abstand %1 (dx %2, dy %3, dz %4)</source>
        <translation>Distance %1 (dx %2, dy %3, dz %4)</translation>
    </message>
</context>
<context>
    <name>TModelLoader</name>
    <message>
        <source>Datei nicht gefunden</source>
        <translation>file not found</translation>
    </message>
    <message>
        <source>ein Ordner, keine Modelldatei</source>
        <translation>a folder, not a model file</translation>
    </message>
    <message>
        <source>keine Leseberechtigung</source>
        <translation>no permission to read it</translation>
    </message>
    <message>
        <source>größer als die Grenze von %1 GiB</source>
        <translation>larger than the limit of %1 GiB</translation>
    </message>
    <message>
        <source>die Datei ist leer</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>unbekannter Dateityp (%1)</source>
        <translation>unknown file type (%1)</translation>
    </message>
    <message>
        <source>keine Dreiecke darin</source>
        <translation>it holds no triangles</translation>
    </message>
    <message>
        <source>keine lesbaren Punkte darin</source>
        <translation>it holds no readable points</translation>
    </message>
    <message>
        <source>LAZ, komprimiertes LAS, wird nicht unterstützt</source>
        <translation>LAZ, compressed LAS, is not supported</translation>
    </message>
    <message>
        <source>ein Punkt mit unbrauchbaren Koordinaten ausgelassen</source>
        <translation>1 point with unusable coordinates left out</translation>
    </message>
    <message>
        <source>%1 Punkte mit unbrauchbaren Koordinaten ausgelassen</source>
        <translation>%1 points with unusable coordinates left out</translation>
    </message>
    <message>
        <source>eine unlesbare Zeile übersprungen</source>
        <translation>1 unreadable line skipped</translation>
    </message>
    <message>
        <source>%1 unlesbare Zeilen übersprungen</source>
        <translation>%1 unreadable lines skipped</translation>
    </message>
    <message>
        <source>Zeilen mit %1 Zahlen: die ersten drei als X, Y, Z gelesen</source>
        <translation>lines of %1 numbers: the first three read as X, Y, Z</translation>
    </message>
    <message>
        <source>braucht mehr Speicher, als der Import nutzen darf</source>
        <translation>needs more memory than the import may use</translation>
    </message>
    <message>
        <source>beschädigt oder unvollständig</source>
        <translation>damaged or incomplete</translation>
    </message>
    <message>
        <source>der Import ist abgestürzt</source>
        <translation>the import crashed</translation>
    </message>
    <message>
        <source>der Import startet nicht</source>
        <translation>the import does not start</translation>
    </message>
    <message>
        <source>nach %1 s nicht gelesen, abgebrochen</source>
        <translation>not read within %1 s, stopped</translation>
    </message>
    <message>
        <source>die Antwort des Imports ist beschädigt</source>
        <translation>the import&apos;s answer is damaged</translation>
    </message>
    <message>
        <source>keine reguläre Datei</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>unvollständig: die Datei endet vorzeitig</source>
        <translation>incomplete: the file ends early</translation>
    </message>
    <message>
        <source>beschädigt in Zeile %1</source>
        <translation>damaged at line %1</translation>
    </message>
    <message>
        <source>beschädigt bei Byte %1</source>
        <translation>damaged at byte %1</translation>
    </message>
    <message>
        <source>ein Dreieck mit unbrauchbaren Koordinaten ausgelassen</source>
        <translation>1 triangle with unusable coordinates left out</translation>
    </message>
    <message>
        <source>%1 Dreiecke mit unbrauchbaren Koordinaten ausgelassen</source>
        <translation>%1 triangles with unusable coordinates left out</translation>
    </message>
    <message>
        <source>ein Dreieck mit einer Ecke weit außerhalb des Modells ausgelassen</source>
        <translation>1 triangle with a corner far outside the model left out</translation>
    </message>
    <message>
        <source>%1 Dreiecke mit Ecken weit außerhalb des Modells ausgelassen</source>
        <translation>%1 triangles with corners far outside the model left out</translation>
    </message>
    <message>
        <source>die Datei endet vorzeitig: nur ihr Anfang wird gezeigt</source>
        <translation>the file ends early: only its first part shows</translation>
    </message>
    <message>
        <source>Textur „%1“ nicht gefunden</source>
        <translation>texture &apos;%1&apos; not found</translation>
    </message>
    <message>
        <source>Textur „%1“ nicht lesbar</source>
        <translation>texture &apos;%1&apos; cannot be read</translation>
    </message>
    <message>
        <source>„%1“ ist keine reguläre Datei, übergangen</source>
        <translation>&apos;%1&apos; is not a regular file, skipped</translation>
    </message>
    <message>
        <source>kein Platz für die Antwort des Imports in %1</source>
        <translation>no room for the import&apos;s answer in %1</translation>
    </message>
</context>
<context>
    <name>TMyFont</name>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Konnte Font %1 nicht installieren!</source>
        <translation>Could not install the font %1!</translation>
    </message>
</context>
<context>
    <name>TPropertyDialog</name>
    <message>
        <source>&apos;%1&apos; ist kein gültiger Gleitkommawert</source>
        <translation>&apos;%1&apos; is not a valid floating-point value</translation>
    </message>
    <message>
        <source>Ein</source>
        <translation>On</translation>
    </message>
</context>
<context>
    <name>TSectionPlane</name>
    <message>
        <source>Schnitt aus</source>
        <translation>Section off</translation>
    </message>
    <message>
        <source>Schnitt quer zu X</source>
        <translation>Section across X</translation>
    </message>
    <message>
        <source>Schnitt quer zu Y</source>
        <translation>Section across Y</translation>
    </message>
    <message>
        <source>Schnitt quer zu Z</source>
        <translation>Section across Z</translation>
    </message>
    <message>
        <source>Schnitt zur Kamera gewandt</source>
        <translation>Section facing the camera</translation>
    </message>
    <message>
        <source>kein Modell zum Schneiden</source>
        <translation>no model to cut</translation>
    </message>
</context>
</TS>
