/*
 * Holds the program's event and counter texts as fixed arrays of UTF-8 C strings, indexed by
 * number; there is no logic beyond the initialisers. One English table labels every event number
 * from 0 to 256. Six Japanese tables split the fault, error and warning numbers into separate
 * arrays: one set for grid-connected operation and one for stand-alone operation. The two sets
 * have equal sizes, so one index reaches the matching entry in either. The sizes written here must
 * equal the header's count constants, or these definitions clash with the declarations. An extra
 * initialiser fails to compile, but a missing one shifts every later text down one index and
 * leaves the last element a null pointer.
 */
#include "core/ConstTables.h"

// Event label: kind letter, number with at least two digits, hyphen.
// Entries that are a label alone are kept so every index answers.

const std::array<const char*, 257> EventNameTable = {
    "", // 0
    "F01-DC Injection", // 1
    "F02-DC Injection", // 2
    "F03-DC Injection", // 3
    "F04-DC Injection", // 4
    "F05-Temperature High", // 5
    "F06-Amb Temp Fault", // 6
    "F07-Temperature Low", // 7
    "F08-Boost Temp Fault", // 8
    "F09-Bidir. Temp Fault", // 9
    "F10-Inveter Temp Fault", // 10
    "F11-Choke Temp High", // 11
    "F12-Load RLY Fault", // 12
    "F13-AC RLY Fault", // 13
    "F14-FW Unmatch", // 14
    "F15-AC Sensor Fault", // 15
    "F16-Vdc Sensor Fault", // 16
    "F17-Idc Sensor Fault", // 17
    "F18-AC Sensor Fault", // 18
    "F19-Idc Sensor Fault", // 19
    "F20-Eff. Abnormal", // 20
    "F21-Fan Fail", // 21
    "F22-Red COMM Fault", // 22
    "F23-DSP COMM Fault", // 23
    "F24-Ground Cur. High", // 24
    "F25-Insulation", // 25
    "F26-Iac Unbalance", // 26
    "F27-RCMU Fault", // 27
    "F28-AC RLY Short", // 28
    "F29-AC RLY Open", // 29
    "F30-Bus Unbalance", // 30
    "F31-Bus Voltage High", // 31
    "F32-Bus Voltage Low", // 32
    "F33-Bus Voltage High", // 33
    "F34-Bus Voltage Low", // 34
    "F35-Bus Voltage High", // 35
    "F36-AC Current High", // 36
    "F37-AC Current High", // 37
    "F38-AC Current High", // 38
    "F39-AC Current High", // 39
    "F40-AC Current High", // 40
    "F41-AC Current High", // 41
    "F42-AC CT Fault", // 42
    "F43-AC CT Fault", // 43
    "F44-AC CT Fault", // 44
    "F45-AC Current High", // 45
    "F46-Bus Voltage High", // 46
    "F47-SA Voltage High", // 47
    "F48-SA Over Load", // 48
    "F49--", // 49
    "F50-ZC Circuit Fault", // 50
    "F51-Inv Circuit Fault", // 51
    "F52-Boost Circuit Fault", // 52
    "F53-GFDI Circuit Fault", // 53
    "F54-GFDI Fuse Fault", // 54
    "F55-Thermal Fuse Fault", // 55
    "F56-HW Ver. Unmatch", // 56
    "F57-AC Aux Fault", // 57
    "F58-Arc Circuit Fault", // 58
    "F59-Arc Fault", // 59
    "F60-DC Current High", // 60
    "F61-DC Current High", // 61
    "F62-DC Current High", // 62
    "F63-DC Current High", // 63
    "F64-DC Current High", // 64
    "F65-DC Current High", // 65
    "F66--", // 66
    "F67--", // 67
    "F68--", // 68
    "F69--", // 69
    "F70-DC Current High", // 70
    "F71-DC Current High", // 71
    "F72-DC Current High", // 72
    "F73-DC Current High", // 73
    "F74-Ext COMM. Fault", // 74
    "F75-SA Fuse Abnormal", // 75
    "F76-DC RLY Fault", // 76
    "F77-Grid CT Fault", // 77
    "F78-Reverse Power", // 78
    "F79--", // 79
    "F80-DC RLY Short", // 80
    "F81-DC RLY Open", // 81
    "F82-BT RLY Fault", // 82
    "F83-BT RLY Short", // 83
    "F84-BT RLY Open", // 84
    "F85-ATS Grid RLY Fault", // 85
    "F86-ATS Grid RLY Short", // 86
    "F87-ATS Grid RLY Open", // 87
    "F88-ATS Load RLY Fault", // 88
    "F89-ATS Load RLY Short", // 89
    "F90-ATS Load RLY Open", // 90
    "F91-ATS AC Current High", // 91
    "F92-ATS Temperature High", // 92
    "F93-ATS Temperature Low", // 93
    "F94-Temp. Sensor Fault", // 94
    "F95-ATS AC Sensor Fault", // 95
    "F96-ATS COMM. Fault", // 96
    "F97-Battery Over Voltage", // 97
    "F98-Battery Under Voltage", // 98
    "F99-Battery Over Temperature", // 99
    "F100-Battery Under Temperature", // 100
    "F101-Battery Over Current", // 101
    "F102-Battery Cell Voltage Imbalancing", // 102
    "F103-Battery Temporary Failure", // 103
    "F104-Battery Permanent Failure", // 104
    "F105-BMS Vdc Fault", // 105
    "F106-BMS HW Ver. Unmatch", // 106
    "F107--", // 107
    "F108--", // 108
    "F109--", // 109
    "F110--", // 110
    "F111--", // 111
    "F112-Battery Communication Fail", // 112
    "F113-Battery End of Life", // 113
    "F114-Failsafe", // 114
    "F115-Hard Export Limit", // 115
    "F116-", // 116
    "F117-", // 117
    "F118-", // 118
    "F119-", // 119
    "F120-", // 120
    "F121-", // 121
    "F122-", // 122
    "F123-", // 123
    "F124-", // 124
    "F125- VSG COMM. Fault", // 125
    "F126- VSG Wrong Wiring", // 126
    "F127- VSG SyncSignal Fault", // 127
    "F128-", // 128
    "E01- AC Freq High", // 129
    "E02- AC Freq Low", // 130
    "E03- Island", // 131
    "E04- Island", // 132
    "E05- Island", // 133
    "E06- AC phase jump", // 134
    "E07- Grid Quality", // 135
    "E08- AC phase abnormal", // 136
    "E09- No Grid", // 137
    "E10- AC Volt Low", // 138
    "E11- AC Volt High", // 139
    "E12- AC Volt High", // 140
    "E13- AC Volt High", // 141
    "E14- AC Volt High", // 142
    "E15- AC Volt Low", // 143
    "E16- AC Volt High", // 144
    "E17- AC Volt High", // 145
    "E18- AC Volt High", // 146
    "E19-", // 147
    "E20- AC Volt Low", // 148
    "E21- AC Volt High", // 149
    "E22- AC Volt High", // 150
    "E23- AC Volt High", // 151
    "E24-", // 152
    "E25- EPO", // 153
    "E26- AC Freq High", // 154
    "E27- AC Freq Low", // 155
    "E28- AC Volt Low", // 156
    "E29- DC Voltage High", // 157
    "E30- DC Voltage High", // 158
    "E31- DC  Voltage High", // 159
    "E32-", // 160
    "E33-", // 161
    "E34- Insulation Fault", // 162
    "E35- OVGR", // 163
    "E36- Remote OFF", // 164
    "E37-", // 165
    "E38-", // 166
    "E39-", // 167
    "E40-", // 168
    "E41-", // 169
    "E42-", // 170
    "E43-", // 171
    "E44-", // 172
    "E45-", // 173
    "E46-", // 174
    "E47-", // 175
    "F129-EVPS Temperature High", // 176
    "F130-EVPS Amb Temp Fault", // 177
    "F131-EVPS Temperature Low", // 178
    "F132-EVPS D2D Temp Fault", // 179
    "F133-EVPS LLC Temp Fault", // 180
    "F134-EVPS Vdc Sensor Fault", // 181
    "F135-EVPS Idc Sensor Fault", // 182
    "F136-EVPS DC RLY Short", // 183
    "F137-EVPS DC RLY Open", // 184
    "F138-EVPS Bus Voltage High", // 185
    "F139-EVPS HW Ver. Unmatch", // 186
    "F140-EVPS Battery Over Current", // 187
    "F141-EVPS Insulation Fault", // 188
    "F142-EVPS Short Circuit Fault", // 189
    "F143-EVPS Self Insulation Fault", // 190
    "F144-EVPS Latch Lock Fail", // 191
    "F145-EVPS 12Vev Voltage Fail", // 192
    "F146-EVPS Emergency Button", // 193
    "F147-EVPS Canb Fault", // 194
    "F148-EVPS Time Out Error", // 195
    "F149-EV CAN Error", // 196
    "F150-EV Voltage Over", // 197
    "F151-EV Voltae Low", // 198
    "F152-EV Current Deviation", // 199
    "F153-EV Temp Over", // 200
    "F154-EV Voltage Deviation", // 201
    "F155-EV Error", // 202
    "F156-EVPS Error", // 203
    "F157-", // 204
    "F158-", // 205
    "F159-", // 206
    "F160-", // 207
    "F161-", // 208
    "W01-DC  Voltage Low", // 209
    "W02-DC  Voltage Low", // 210
    "W03-", // 211
    "W04-PID RLY Fault", // 212
    "W05-PID Current High", // 213
    "W06-", // 214
    "W07-Derating", // 215
    "W08-String Fault", // 216
    "W09-Inner Fan Fail", // 217
    "W10-Door Opened", // 218
    "W11-Fan Fail", // 219
    "W12-", // 220
    "W13-", // 221
    "W14-EPO Button", // 222
    "W15-SPD", // 223
    "W16-", // 224
    "W17-DC SPD Fault", // 225
    "W18-AC SPD Fault", // 226
    "W19-Aux Power Fault", // 227
    "W20-SA Night Mode Shut Down", // 228
    "W21-", // 229
    "W22-String COMM Fault", // 230
    "W23-String Current Low", // 231
    "W24-External Fault 1", // 232
    "W25-External Fault 2", // 233
    "W26-Battery Alarm", // 234
    "W27-Battery Derating", // 235
    "W28-", // 236
    "W29-", // 237
    "W30-Boost Circuit Fault", // 238
    "W31-DC SW Fault 1", // 239
    "W32-DC SW Fault 2", // 240
    "W33-", // 241
    "W34-", // 242
    "W35-", // 243
    "W36-", // 244
    "W37-", // 245
    "W38-", // 246
    "W39-", // 247
    "W40-", // 248
    "W41-", // 249
    "W42-", // 250
    "W43-", // 251
    "W44-", // 252
    "W45-", // 253
    "W46-", // 254
    "W47-", // 255
    "W48-", // 256
};

// Index i holds the text labelled G_F(i+1), one below the matching EventNameTable entry. For
// example, event 5, shown as F05 at EventNameTable[5], is G_F05 at index 4 here. Under the
// header's range 1..113, code c is found at index c − 1. Fault numbers 114 to 128, which
// EventNameTable still labels, have no entry in this array. Every one of the 113 entries begins
// with its label, even where no description follows, so any index in range yields a non-null
// string. The stand-alone fault table keeps the same positions and differs only in prefix and in
// which entries carry text.
const std::array<const char*, 113> JapanFaultTextsG = {
    "G_F01- 直流分検出", // 0
    "G_F02- ", // 1
    "G_F03- ", // 2
    "G_F04- ", // 3
    "G_F05- 高温異常", // 4
    "G_F06- 温度検出異常", // 5
    "G_F07- 低温異常", // 6
    "G_F08- 温度異常 -1", // 7
    "G_F09- 温度異常 -2", // 8
    "G_F10- 温度異常 -3", // 9
    "G_F11- ", // 10
    "G_F12- ", // 11
    "G_F13- ", // 12
    "G_F14- ", // 13
    "G_F15- ADC 1フィードバック信号異常", // 14
    "G_F16- ADC 2フィードバック信号異常", // 15
    "G_F17- ADC 3フィードバック信号異常", // 16
    "G_F18- ADC Vgrid Bias Fail", // 17
    "G_F19- ADC 4フィードバック信号異常", // 18
    "G_F20- Efficiency Abnormal", // 19
    "G_F21- ", // 20
    "G_F22- Internal COMM. Fault(RED)", // 21
    "G_F23- 内部通信異常", // 22
    "G_F24- 直流地絡", // 23
    "G_F25- ", // 24
    "G_F26- ", // 25
    "G_F27- 直流地絡信号異常", // 26
    "G_F28- リレー溶着検出", // 27
    "G_F29- リレー接続不可", // 28
    "G_F30- ", // 29
    "G_F31- ", // 30
    "G_F32- ", // 31
    "G_F33- ", // 32
    "G_F34- ", // 33
    "G_F35- 昇圧部過電圧", // 34
    "G_F36- ", // 35
    "G_F37- 交流過電流", // 36
    "G_F38- ", // 37
    "G_F39- ", // 38
    "G_F40- ", // 39
    "G_F41- ", // 40
    "G_F42- ", // 41
    "G_F43- ", // 42
    "G_F44- ", // 43
    "G_F45- ", // 44
    "G_F46- ", // 45
    "G_F47- ", // 46
    "G_F48- ", // 47
    "G_F49- ", // 48
    "G_F50- 交流電圧検出異常", // 49
    "G_F51- ", // 50
    "G_F52- ", // 51
    "G_F53- ", // 52
    "G_F54- ", // 53
    "G_F55- 温度センサのオープン、ショート", // 54
    "G_F56- ハードウェア異常", // 55
    "G_F57- ", // 56
    "G_F58- ", // 57
    "G_F59- ", // 58
    "G_F60- 入力回路-1過電流", // 59
    "G_F61- 入力回路-2過電流", // 60
    "G_F62- 入力回路-3過電流", // 61
    "G_F63- 入力回路-4過電流", // 62
    "G_F64- ", // 63
    "G_F65- ", // 64
    "G_F66- ", // 65
    "G_F67- ", // 66
    "G_F68- ", // 67
    "G_F69- ", // 68
    "G_F70- ", // 69
    "G_F71- ", // 70
    "G_F72- ", // 71
    "G_F73- ", // 72
    "G_F74- 外部通信異", // 73
    "G_F75- ", // 74
    "G_F76- ", // 75
    "G_F77- 外部CT異常", // 76
    "G_F78- 逆電力（RPR）", // 77
    "G_F79- ", // 78
    "G_F80- ", // 79
    "G_F81- ", // 80
    "G_F82- ", // 81
    "G_F83- BTリレーテスト溶着検出", // 82
    "G_F84- BTリレーテスト接続不可", // 83
    "G_F85- ", // 84
    "G_F86- ", // 85
    "G_F87- ", // 86
    "G_F88- ", // 87
    "G_F89- ", // 88
    "G_F90- ", // 89
    "G_F91- ", // 90
    "G_F92- ", // 91
    "G_F93- ", // 92
    "G_F94- ", // 93
    "G_F95- ", // 94
    "G_F96- ", // 95
    "G_F97- 蓄電池過電圧", // 96
    "G_F98- 蓄電池不足電圧", // 97
    "G_F99- 蓄電池高温異常", // 98
    "G_F100- 蓄電池低温異常", // 99
    "G_F101- 蓄電池過電流", // 100
    "G_F102- セル電圧アンバランス", // 101
    "G_F103- 蓄電池内部通信異常", // 102
    "G_F104- 蓄電池異常", // 103
    "G_F105- 蓄電池電圧異常", // 104
    "G_F106- 蓄電池容量設定不一致", // 105
    "G_F107- Hardware Fail", // 106
    "G_F108- ", // 107
    "G_F109- ", // 108
    "G_F110- ", // 109
    "G_F111- ", // 110
    "G_F112- 蓄電池-PCS通信異常", // 111
    "G_F113- 蓄電池寿命", // 112
};

// Index i holds G_E(i+1). With the header's range 129..163, code c sits at index c − 129: code
// 131, labelled E03 at EventNameTable[131], is index 2 here. The 35 entries stop at E35, so E36 to
// E47, which EventNameTable labels at 164 to 175, have no Japanese text. The two tables are not
// matched text for text. Index 18 carries an English description, while its EventNameTable
// counterpart at 147 is a bare label.
const std::array<const char*, 35> JapanErrorTextsG = {
    "G_E01- 系統過周波数", // 0
    "G_E02- 系統不足周波数", // 1
    "G_E03- 単独運転 受動的方式検出", // 2
    "G_E04- 単独運転 能動的方式検出-1", // 3
    "G_E05- 単独運転 能動的方式検出-2", // 4
    "G_E06- ", // 5
    "G_E07- ", // 6
    "G_E08- ", // 7
    "G_E09- ", // 8
    "G_E10- 系統不足電圧", // 9
    "G_E11- 系統過電圧", // 10
    "G_E12- ", // 11
    "G_E13- ", // 12
    "G_E14- 相間過電圧", // 13
    "G_E15- ", // 14
    "G_E16- ", // 15
    "G_E17- ", // 16
    "G_E18- ", // 17
    "G_E19- Frequency abnormal", // 18
    "G_E20- ", // 19
    "G_E21- ", // 20
    "G_E22- ", // 21
    "G_E23- ", // 22
    "G_E24- ", // 23
    "G_E25- EPO動作中", // 24
    "G_E26- ", // 25
    "G_E27- ", // 26
    "G_E28- ", // 27
    "G_E29- ", // 28
    "G_E30- 太陽電池過電圧〈連係〉", // 29
    "G_E31- ", // 30
    "G_E32- ", // 31
    "G_E33- ", // 32
    "G_E34- 絶縁異常", // 33
    "G_E35- 地絡過電圧", // 34
};

// Index i holds G_W(i+1). With the header's range 209..238, code c sits at index c − 209, so the
// warning W24 at EventNameTable[232] is index 23 here. Only the entries at indices 23, 25 and 26
// carry a description. All the others are the label followed by a trailing blank. The table ends
// at W30, whereas EventNameTable labels warnings up to W48 at index 256.
const std::array<const char*, 30> JapanWarningTextsG = {
    "G_W01- ", // 0
    "G_W02- ", // 1
    "G_W03- ", // 2
    "G_W04- ", // 3
    "G_W05- ", // 4
    "G_W06- ", // 5
    "G_W07- ", // 6
    "G_W08- ", // 7
    "G_W09- ", // 8
    "G_W10- ", // 9
    "G_W11- ", // 10
    "G_W12- ", // 11
    "G_W13- ", // 12
    "G_W14- ", // 13
    "G_W15- ", // 14
    "G_W16- ", // 15
    "G_W17- ", // 16
    "G_W18- ", // 17
    "G_W19- ", // 18
    "G_W20- ", // 19
    "G_W21- ", // 20
    "G_W22- ", // 21
    "G_W23- ", // 22
    "G_W24- 主幹負荷計測異常", // 23
    "G_W25- ", // 24
    "G_W26- 蓄電池モジュール異常警告", // 25
    "G_W27- 蓄電池充放電抑制", // 26
    "G_W28- ", // 27
    "G_W29- ", // 28
    "G_W30- ", // 29
};

// Stand-alone counterpart of JapanFaultTextsG, at the same indices. The header places these codes
// at the grid code plus 0xFF00, so code 0xFF05 minus 0xFF00 gives 5, which is index 4 here
// (S_F05). Where both tables describe an entry, the wording can still differ. At index 36 the two
// descriptions differ, and at indices 104 and 105 this table has English text where the grid table
// has Japanese. Entries described only in the grid table (0, 17 to 19, 28, 49, 76, 77, 82 and 83)
// are bare labels here. Index 47 is the reverse: described here, bare in the grid table.
const std::array<const char*, 113> JapanFaultTextsS = {
    "S_F01- ", // 0
    "S_F02- ", // 1
    "S_F03- ", // 2
    "S_F04- ", // 3
    "S_F05- 高温異常", // 4
    "S_F06- 温度検出異常", // 5
    "S_F07- 低温異常", // 6
    "S_F08- 温度異常 -1", // 7
    "S_F09- 温度異常 -2", // 8
    "S_F10- 温度異常 -3", // 9
    "S_F11- ", // 10
    "S_F12- ", // 11
    "S_F13- ", // 12
    "S_F14- ", // 13
    "S_F15- ADC 1フィードバック信号異常", // 14
    "S_F16- ADC 2フィードバック信号異常", // 15
    "S_F17- ADC 3フィードバック信号異常", // 16
    "S_F18- ", // 17
    "S_F19- ", // 18
    "S_F20- ", // 19
    "S_F21- ", // 20
    "S_F22- Internal COMM. Fault(RED)", // 21
    "S_F23- 内部通信異常", // 22
    "S_F24- 直流地絡", // 23
    "S_F25- ", // 24
    "S_F26- ", // 25
    "S_F27- 直流地絡信号異常", // 26
    "S_F28- リレー溶着検出", // 27
    "S_F29- ", // 28
    "S_F30- ", // 29
    "S_F31- ", // 30
    "S_F32- ", // 31
    "S_F33- ", // 32
    "S_F34- ", // 33
    "S_F35- 昇圧部過電圧", // 34
    "S_F36- ", // 35
    "S_F37- 出力過電流", // 36
    "S_F38- ", // 37
    "S_F39- ", // 38
    "S_F40- ", // 39
    "S_F41- ", // 40
    "S_F42- ", // 41
    "S_F43- ", // 42
    "S_F44- ", // 43
    "S_F45- ", // 44
    "S_F46- ", // 45
    "S_F47- ", // 46
    "S_F48- 過負荷", // 47
    "S_F49- ", // 48
    "S_F50- ", // 49
    "S_F51- ", // 50
    "S_F52- ", // 51
    "S_F53- ", // 52
    "S_F54- ", // 53
    "S_F55- 温度センサのオープン、ショート", // 54
    "S_F56- HW Incompatibility", // 55
    "S_F57- ", // 56
    "S_F58- ", // 57
    "S_F59- ", // 58
    "S_F60- 入力回路-1過電流", // 59
    "S_F61- 入力回路-2過電流", // 60
    "S_F62- 入力回路-3過電流", // 61
    "S_F63- 入力回路-4過電流", // 62
    "S_F64- ", // 63
    "S_F65- ", // 64
    "S_F66- ", // 65
    "S_F67- ", // 66
    "S_F68- ", // 67
    "S_F69- ", // 68
    "S_F70- ", // 69
    "S_F71- ", // 70
    "S_F72- ", // 71
    "S_F73- ", // 72
    "S_F74- 外部通信異", // 73
    "S_F75- ", // 74
    "S_F76- ", // 75
    "S_F77- ", // 76
    "S_F78- ", // 77
    "S_F79- ", // 78
    "S_F80- ", // 79
    "S_F81- ", // 80
    "S_F82- ", // 81
    "S_F83- ", // 82
    "S_F84- ", // 83
    "S_F85- ", // 84
    "S_F86- ", // 85
    "S_F87- ", // 86
    "S_F88- ", // 87
    "S_F89- ", // 88
    "S_F90- ", // 89
    "S_F91- ", // 90
    "S_F92- ", // 91
    "S_F93- ", // 92
    "S_F94- ", // 93
    "S_F95- ", // 94
    "S_F96- ", // 95
    "S_F97- 蓄電池過電圧", // 96
    "S_F98- 蓄電池不足電圧", // 97
    "S_F99- 蓄電池高温異常", // 98
    "S_F100- 蓄電池低温異常", // 99
    "S_F101- 蓄電池過電流", // 100
    "S_F102- セル電圧アンバランス", // 101
    "S_F103- 蓄電池内部通信異常", // 102
    "S_F104- 蓄電池異常", // 103
    "S_F105- Relay Fail", // 104
    "S_F106- ADC Fail", // 105
    "S_F107- Hardware Fail", // 106
    "S_F108- ", // 107
    "S_F109- ", // 108
    "S_F110- ", // 109
    "S_F111- ", // 110
    "S_F112- 蓄電池-PCS通信異常", // 111
    "S_F113- 蓄電池寿命", // 112
};

// Same layout as JapanErrorTextsG, for stand-alone codes 0xFF81..0xFFA3 by the header, so code c
// sits at index c − 0xFF81. For example, 0xFF99 − 0xFF81 = 24 gives S_E25. Only indices 24, 29, 33
// and 34 carry a description. Of these, index 29's text differs from the grid table's at the same
// index, while the other three repeat the grid wording. Every remaining entry is a bare label with
// a trailing blank.
const std::array<const char*, 35> JapanErrorTextsS = {
    "S_E01- ", // 0
    "S_E02- ", // 1
    "S_E03- ", // 2
    "S_E04- ", // 3
    "S_E05- ", // 4
    "S_E06- ", // 5
    "S_E07- ", // 6
    "S_E08- ", // 7
    "S_E09- ", // 8
    "S_E10- ", // 9
    "S_E11- ", // 10
    "S_E12- ", // 11
    "S_E13- ", // 12
    "S_E14- ", // 13
    "S_E15- ", // 14
    "S_E16- ", // 15
    "S_E17- ", // 16
    "S_E18- ", // 17
    "S_E19- ", // 18
    "S_E20- ", // 19
    "S_E21- ", // 20
    "S_E22- ", // 21
    "S_E23- ", // 22
    "S_E24- ", // 23
    "S_E25- EPO動作中", // 24
    "S_E26- ", // 25
    "S_E27- ", // 26
    "S_E28- ", // 27
    "S_E29- ", // 28
    "S_E30- 太陽電池過電圧〈自立〉", // 29
    "S_E31- ", // 30
    "S_E32- ", // 31
    "S_E33- ", // 32
    "S_E34- 絶縁異常", // 33
    "S_E35- 地絡過電圧", // 34
};

// Stand-alone warnings, at codes 0xFFD1..0xFFEE by the header, so code c sits at index c − 0xFFD1.
// For example, 0xFFE4 − 0xFFD1 = 19 gives S_W20, the one description here that the grid warning
// table lacks. Indices 23, 25 and 26 repeat the grid table's texts word for word. All the other
// entries are bare labels with a trailing blank.
const std::array<const char*, 30> JapanWarningTextsS = {
    "S_W01- ", // 0
    "S_W02- ", // 1
    "S_W03- ", // 2
    "S_W04- ", // 3
    "S_W05- ", // 4
    "S_W06- ", // 5
    "S_W07- ", // 6
    "S_W08- ", // 7
    "S_W09- ", // 8
    "S_W10- ", // 9
    "S_W11- ", // 10
    "S_W12- ", // 11
    "S_W13- ", // 12
    "S_W14- ", // 13
    "S_W15- ", // 14
    "S_W16- ", // 15
    "S_W17- ", // 16
    "S_W18- ", // 17
    "S_W19- ", // 18
    "S_W20- 自立運転操作警告", // 19
    "S_W21- ", // 20
    "S_W22- ", // 21
    "S_W23- ", // 22
    "S_W24- 主幹負荷計測異常", // 23
    "S_W25- ", // 24
    "S_W26- 蓄電池モジュール異常警告", // 25
    "S_W27- 蓄電池充放電抑制", // 26
    "S_W28- ", // 27
    "S_W29- ", // 28
    "S_W30- ", // 29
};

// Each text begins with its own counter number, followed by the name, so the string alone shows
// which counter it belongs to. With 24 entries, valid counter numbers run from 0 to 23. The names
// at 10 to 13 embed labels from the F series of EventNameTable. Entries 5 and 21 to 23 are named
// as reserved counters, and entry 20 is also marked reserved.
const std::array<const char*, 24> CounterNameTable = {
    "0: OOCP_Counter", // 0
    "1: IOCP_Counter", // 1
    "2: UacDip_Counter", // 2
    "3: DiffIac_Counter", // 3
    "4: LVRT_Counter", // 4
    "5: Reserved1_Counter", // 5
    "6: IodcR_Counter", // 6
    "7: IodcS_Counter", // 7
    "8: IodcT_Counter", // 8
    "9: IodcTotal_Counter", // 9
    "10 :F13_Counter", // 10
    "11: F26_Counter", // 11
    "12: F28_Counter", // 12
    "13: F29_Counter", // 13
    "14: CTtest_Counter", // 14
    "15: INV_FAIL_Counter", // 15
    "16: BOOST_FAIL_Counter", // 16
    "17: FAT_ARC_Counter", // 17
    "18: Ext_FanFail_Counter", // 18
    "19: Int_FanFail_Counter", // 19
    "20: AC_Relay_Reserved", // 20
    "21: Reserved3_Counter", // 21
    "22: Reserved4_Counter", // 22
    "23: Reserved5_Counter", // 23
};
