#!/usr/bin/python3
"""Writes the language table profiles/profile/LangTable.MMS.

The table is UTF-16LE with a byte-order mark, one row a line (CR LF), cells
separated by TAB: column 0 the English caption exactly as the window defines
it, column 1 German, column 2 French. Row 0 is a header nobody reads.

    /usr/bin/python3 scripts/make_langtable.py          # write the table
    /usr/bin/python3 scripts/make_langtable.py --check  # list captions of forms/ without a row

Add the captions of a new group to TRANSLATIONS (or to SAME when the caption
reads the same in every language) and run the script again.
"""

import glob
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TARGET = os.path.join(ROOT, "profiles", "profile", "LangTable.MMS")
HEADER = ("English", "Deutsch", "Français")

# English caption: (German, French). A "%d" caption stands for the numbers in
# its range (see PATTERNS).
TRANSLATIONS = {
    # Top bar and the inverter list.
    "Send Command": ("Befehl senden", "Envoyer commande"),
    "Single": ("Einzeln", "Unique"),
    "Broadcast": ("Rundruf", "Diffusion"),
    "Sync Clock": ("Uhr stellen", "Sync. horloge"),
    "Firmware": ("Firmware", "Micrologiciel"),
    "Auto ID": ("Auto-ID", "ID auto"),
    "Grid Set(Load/Save)": ("Netz(Laden/Speich.)", "Réseau(Charg./Enreg.)"),
    "Datalog": ("Datenlog", "Journal"),
    "Pdm log": ("Pdm-Log", "Journal Pdm"),
    "Start ID": ("Start-ID", "ID début"),
    "End ID": ("End-ID", "ID fin"),
    # Version.
    "Version": ("Version", "Version"),
    "Comm. FW Version": ("Komm.-FW-Version", "Version FW comm."),
    "DSP FW Version": ("DSP-FW-Version", "Version FW DSP"),
    "Redundant FW Version": ("Redundanz-FW-Version", "Version FW redondante"),
    "ARC FW Version": ("ARC-FW-Version", "Version FW ARC"),
    "SCM FW Version": ("SCM-FW-Version", "Version FW SCM"),
    "Sub-1G FW Version": ("Sub-1G-FW-Version", "Version FW Sub-1G"),
    "Serial Number": ("Seriennummer", "Numéro de série"),
    "Model Name": ("Modellname", "Nom du modèle"),
    # Status.
    "Status": ("Status", "État"),
    "State": ("Zustand", "État"),
    "Countdown": ("Countdown", "Décompte"),
    "Remote ctrl": ("Fernsteuerung", "Télécommande"),
    "Max Power": ("Max. Leistung", "Puissance max."),
    "Const Volt.": ("Konst. Spannung", "Tension const."),
    # Input, output, bus.
    "Input": ("Eingang", "Entrée"),
    "Input %d": ("Eingang %d", "Entrée %d"),
    "Output": ("Ausgang", "Sortie"),
    "Stand alone": ("Inselbetrieb", "Autonome"),
    "Output (LN/ST)": ("Ausgang (LN/ST)", "Sortie (LN/ST)"),
    "Bus Voltage": ("Busspannung", "Tension du bus"),
    "Total Bus": ("Bus gesamt", "Bus total"),
    "Total Power": ("Gesamtleistung", "Puissance totale"),
    "Current": ("Strom", "Courant"),
    "Voltage": ("Spannung", "Tension"),
    "Power": ("Leistung", "Puissance"),
    "Freq": ("Freq.", "Fréq."),
    "Freq.": ("Freq.", "Fréq."),
    "String Current 1": ("Strangstrom 1", "Courant de chaîne 1"),
    "String Current 2": ("Strangstrom 2", "Courant de chaîne 2"),
    # Energy, clock, history.
    "Clock": ("Uhr", "Horloge"),
    "Today": ("Heute", "Aujourd'hui"),
    "Life": ("Gesamt", "Total"),
    "Lifetime": ("Lebensdauer", "Durée de vie"),
    "Runtime": ("Laufzeit", "Durée de fonct."),
    "Installation": ("Installation", "Installation"),
    "Energy - Day": ("Energie - Tag", "Énergie - jour"),
    "Energy(in)": ("Energie(ein)", "Énergie(entrée)"),
    "Energy(out)": ("Energie(aus)", "Énergie(sortie)"),
    "Output Energy": ("Ausgangsenergie", "Énergie de sortie"),
    "Inverter": ("Wechselrichter", "Onduleur"),
    "Start Time": ("Startzeit", "Heure de début"),
    "Duration": ("Dauer", "Durée"),
    # Maxima.
    "Max": ("Max", "Max"),
    "Min": ("Min", "Min"),
    "Now": ("Jetzt", "Actuel"),
    "Occur": ("Auftreten", "Occurrence"),
    "Occur Time": ("Zeitpunkt", "Heure"),
    "Freq Max occur time - DSP": ("Freq.-Max. Zeitpunkt - DSP", "Heure fréq. max - DSP"),
    "Freq Min occur time - DSP": ("Freq.-Min. Zeitpunkt - DSP", "Heure fréq. min - DSP"),
    "U-O current": ("U-O Strom", "Courant U-O"),
    "U-O frequency": ("U-O Frequenz", "Fréquence U-O"),
    "U-O power": ("U-O Leistung", "Puissance U-O"),
    "U-O voltage": ("U-O Spannung", "Tension U-O"),
    "U-W Power": ("U-W Leistung", "Puissance U-W"),
    "U-W current": ("U-W Strom", "Courant U-W"),
    "U-W frequency": ("U-W Frequenz", "Fréquence U-W"),
    "U-W voltage": ("U-W Spannung", "Tension U-W"),
    "W-O current": ("W-O Strom", "Courant W-O"),
    "W-O frequency": ("W-O Frequenz", "Fréquence W-O"),
    "W-O power": ("W-O Leistung", "Puissance W-O"),
    "W-O voltage": ("W-O Spannung", "Tension W-O"),
    # Temperatures.
    "Temperature 1": ("Temperatur 1", "Température 1"),
    "Temperature NTC": ("Temperatur NTC", "Température NTC"),
    "Ambient": ("Umgebung", "Ambiante"),
    "Boost": ("Hochsetzer", "Boost"),
    "Boost/Buck": ("Hoch-/Tiefsetzer", "Boost/Buck"),
    # Counters and derating.
    "AC Relay Cycles": ("AC-Relais Zyklen", "Cycles relais CA"),
    "AC Relay Times:": ("AC-Relais Schaltungen:", "Manœuvres relais CA :"),
    "DC Relay P1 Times:": ("DC-Relais P1 Schaltungen:", "Manœuvres relais CC P1 :"),
    "DC Relay N1 Times:": ("DC-Relais N1 Schaltungen:", "Manœuvres relais CC N1 :"),
    "DC Relay P2 Times:": ("DC-Relais P2 Schaltungen:", "Manœuvres relais CC P2 :"),
    "DC Relay N2 Times:": ("DC-Relais N2 Schaltungen:", "Manœuvres relais CC N2 :"),
    "P1 Cycles": ("P1 Zyklen", "Cycles P1"),
    "N1 Cycles": ("N1 Zyklen", "Cycles N1"),
    "P2 Cycles": ("P2 Zyklen", "Cycles P2"),
    "N2 Cycles": ("N2 Zyklen", "Cycles N2"),
    "Thermal": ("Thermisch", "Thermique"),
    "Ramp up": ("Hochlauf", "Montée"),
    "Others": ("Andere", "Autres"),
    # Events.
    "Error List": ("Fehlerliste", "Liste des erreurs"),
    "Error Event": ("Fehlerereignis", "Événement d'erreur"),
    "Error Codes": ("Fehlercodes", "Codes d'erreur"),
    "Error:": ("Fehler:", "Erreur :"),
    "Code": ("Code", "Code"),
    "Type": ("Typ", "Type"),
    "Time": ("Zeit", "Heure"),
    "Date": ("Datum", "Date"),
    "Date %d:": ("Datum %d:", "Date %d :"),
    "Count %d:": ("Anzahl %d:", "Nombre %d :"),
    "Total Count:": ("Gesamtanzahl:", "Nombre total :"),
    "Latest time:": ("Letzter Zeitpunkt:", "Dernière heure :"),
    "Actual": ("Aktuell", "Actuel"),
    "Average": ("Mittelwert", "Moyenne"),
    # Remote control and the transport choice.
    "ON": ("EIN", "Marche"),
    "OFF": ("AUS", "Arrêt"),
    "Net": ("Netz", "Réseau"),
    # Meter phases, insulation and frequency.
    "Output %d": ("Ausgang %d", "Sortie %d"),
    "U Phase": ("Phase U", "Phase U"),
    "W Phase": ("Phase W", "Phase W"),
    "U+W Phase": ("Phase U+W", "Phase U+W"),
    "Isolation": ("Isolation", "Isolement"),
    "Frequency": ("Frequenz", "Fréquence"),
    # Grid protection and the country set.
    "Country": ("Land", "Pays"),
    "Language": ("Sprache", "Langue"),
    "Reclosure Time": ("Wiederzuschaltzeit", "Temps de reconnexion"),
    "Inverter ID": ("Wechselrichter-ID", "ID onduleur"),
    "RS485 Baud rate": ("RS485-Baudrate", "Débit RS485"),
    "Start up Time": ("Anlaufzeit", "Temps de démarrage"),
    "Uac Protection": ("Uac-Schutz", "Protection Uac"),
    "Start Voltage:": ("Startspannung:", "Tension début :"),
    "Stop Voltage:": ("Stoppspannung:", "Tension fin :"),
    # What holds the line: the close question and the note on a refused click.
    "%1 is running on the line.": ("%1 läuft auf der Leitung.", "%1 est en cours sur la ligne."),
    "Stop it and close?": ("Anhalten und schließen?", "L'arrêter et fermer ?"),
    "Busy: %1 is running": ("Belegt: %1 läuft", "Occupé : %1 en cours"),
    "a command": ("ein Befehl", "une commande"),
    "the ID scan": ("der ID-Suchlauf", "le balayage des ID"),
    "the power meter's Sync Clock": ("das Stellen der Zähleruhr", "le réglage de l'horloge du compteur"),
    "the grid-settings save": ("das Speichern der Netzeinstellungen", "l'enregistrement des réglages réseau"),
    "the grid-settings upload": ("das Laden der Netzeinstellungen", "le chargement des réglages réseau"),
    "the repair report": ("der Reparaturbericht", "le rapport de réparation"),
    "the temperature check": ("die Temperaturprüfung", "le contrôle de température"),
    "the Pdm export": ("der Pdm-Export", "l'export Pdm"),
    "the IV-curve run": ("die IV-Kennlinienmessung", "la mesure de courbe IV"),
    "the power-meter export": ("der Zählerexport", "l'export du compteur"),
    "the energy copy": ("die Energiekopie", "la copie d'énergie"),
    "the broadcast write": ("das Schreiben per Rundruf", "l'écriture en diffusion"),
    "the calibration": ("die Kalibrierung", "l'étalonnage"),
    "the device sequence": ("die Gerätesequenz", "la séquence de l'appareil"),
    "the firmware upgrade": ("das Firmware-Update", "la mise à jour du micrologiciel"),
}

# Captions that read the same in every language (signs, units, abbreviations).
SAME = [
    "L1-N", "L2-N", "Vst", "OPV", "OPV_Lo", "Vin", "PM", "P(F)", "Pac", "Iac", "Vac",
    "PBus", "NBus", "PF:", "Q:", "RTC", "Wh", "A", "V", "W", "SN", "SAP", "LVRT", "OOCP",
    "TARNIS", "Vac_Dip", "RS485", "Wi-Fi", "BLE", "COM", "Hz", "MOhm",
    "NTC%d", "Vdc%d", "Idc%d", "Pdc%d", "Vdc%d:", "Idc%d:", "Pdc%d:",
    "Vac%d", "Iac%d", "Pac%d", "Fac%d", "Vac%d:", "Iac%d:", "Pac%d:", "Fac%d:",
    # Grid protection settings keep their names in every language.
    "DRM",
    "U High Off:", "U High Off Time:", "U High On:", "U High Off Slow:", "U High Off Slow Time:",
    "U High On Slow:", "U Low Off:", "U Low Off Time:", "U Low On:", "U Low Off Slow:",
    "U Low Off Slow Time:", "U Low On Slow:", "U High Off Slow 2:", "U High Off Slow Time 2:",
    "U High On Slow 2:", "U Low Off Slow 2:", "U Low Off Slow Time 2:", "U Low On Slow 2:",
    "F High Off:", "F High Off Time:", "F High On:", "F High Off Slow:", "F High Off Slow Time:",
    "F High On Slow:", "F Low Off:", "F Low Off Time:", "F Low On:", "F Low Off Slow:",
    "F Low Off Slow Time:", "F Low On Slow:",
]

# The numbers a "%d" caption stands for.
PATTERNS = {
    "Input %d": range(1, 13),
    "Output %d": range(1, 4),
    "Date %d:": range(0, 7), "Count %d:": range(0, 7),
    "NTC%d": range(1, 9),
    "Vdc%d": range(1, 13), "Idc%d": range(1, 13), "Pdc%d": range(1, 13),
    "Vdc%d:": range(1, 13), "Idc%d:": range(1, 13), "Pdc%d:": range(1, 13),
    "Vac%d": range(1, 4), "Iac%d": range(1, 4), "Pac%d": range(1, 4), "Fac%d": range(1, 4),
    "Vac%d:": range(1, 4), "Iac%d:": range(1, 4), "Pac%d:": range(1, 4), "Fac%d:": range(1, 4),
}

# Captions of forms/ that are never translated: marks, separators, the
# language's own name, texts the program replaces, Japanese texts.
NOT_TRANSLATED = {" . ", " / ", "<<", "_", "???", "...", "English", "%02d.", "%d: "}


def rows():
    table = []
    for english, (german, french) in TRANSLATIONS.items():
        table.extend(expand(english, german, french))
    for english in SAME:
        table.extend(expand(english, english, english))
    seen = set()
    unique = []
    for row in table:
        if row[0] in seen:
            continue
        seen.add(row[0])
        unique.append(row)
    return unique


def expand(english, german, french):
    if "%d" not in english:
        return [(english, german, french)]
    numbers = PATTERNS.get(english)
    if numbers is None:
        raise SystemExit(f"no range for the caption {english!r} in PATTERNS")
    return [(english % n, german % n, french % n) for n in numbers]


def check(table):
    known = {row[0] for row in table}
    caption = re.compile(r'\bCaption\(\s*"((?:[^"\\]|\\.)*)"\s*(?:,\s*"((?:[^"\\]|\\.)*)")?')
    radio = re.compile(r'\bRadio\(\s*"(?:[^"\\]|\\.)*"\s*,\s*"((?:[^"\\]|\\.)*)"')
    missing = set()
    for path in sorted(glob.glob(os.path.join(ROOT, "forms", "*.cpp"))):
        with open(path, encoding="utf-8") as source:
            text = source.read()
        found = [m.group(2) if m.group(2) is not None else m.group(1) for m in caption.finditer(text)]
        found += [m.group(1) for m in radio.finditer(text)]
        for c in found:
            if c in NOT_TRANSLATED or c in known or not c.isascii():
                continue
            if "%" in c and c in PATTERNS:
                continue
            missing.add(c)
    for c in sorted(missing):
        print(c)
    return 1 if missing else 0


def merged(table):
    """The rows of the table already there, in their order, with the rows above
    put in place of theirs; rows that are new come last. Rows the table holds
    and this script does not are kept."""
    if not os.path.exists(TARGET):
        return table
    with open(TARGET, "rb") as source:
        data = source.read()
    if data.startswith(b"\xff\xfe"):
        data = data[2:]
    ours = {row[0]: row for row in table}
    result = []
    seen = set()
    for line in data.decode("utf-16-le").split("\r\n")[1:]:
        if not line:
            continue
        cells = tuple(line.split("\t"))
        english = cells[0]
        if english in seen:
            continue
        seen.add(english)
        result.append(ours.get(english, cells))
    result.extend(row for row in table if row[0] not in seen)
    return result


def write(table):
    for row in table:
        for cell in row:
            if "\t" in cell or "\r" in cell or "\n" in cell:
                raise SystemExit(f"a cell may not hold TAB or a line break: {cell!r}")
    lines = ["\t".join(HEADER)] + ["\t".join(row) for row in table]
    data = "\r\n".join(lines) + "\r\n"
    os.makedirs(os.path.dirname(TARGET), exist_ok=True)
    with open(TARGET, "wb") as out:
        out.write(b"\xff\xfe" + data.encode("utf-16-le"))
    print(f"{TARGET}: {len(table)} rows")


def main():
    table = rows()
    if "--check" in sys.argv[1:]:
        return check(table)
    write(merged(table))
    return 0


if __name__ == "__main__":
    sys.exit(main())
