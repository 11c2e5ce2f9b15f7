; The program's own settings. A missing key keeps its default.

[Network]
AccessPointAddress=192.168.4.1
AccessPointPort=5001
GatewayPort=5001
BridgeAddress=127.0.0.1
BridgePort=5020
BridgeProgram=RIR_BLE.exe

[Device]
SaveConfirmWord=0x5AA5
KeySerialConfirmWord=0xA55A
GridUnlockCode=0x7E57
ManualUnlockCode=0x7E58
ServiceEntryWord=0x8001

[Access]
; Access codes as pbkdf2-sha256$<iterations>$<salt, hex>$<digest, hex>.
Level1Code=pbkdf2-sha256$20000$754c0667fe7f5f8bb1bbaef45f0c94c3$71966accc443b8dfb3fcef6073c42c58c97f46d552261b3b80cb3d60200f6c0e
Level2Code=pbkdf2-sha256$20000$381506e843ad5ca120dcf9b608530e0b$c2808e589de6a1943c4a5dd06ed73e2483e3db3b513f3b4ffb6308d757707335
Level3Code=pbkdf2-sha256$20000$789bdd3ea56032ed86e5a8dfeea8ca4b$16505e346842391ebacdf7cf9437252486c36dac8c2242034d88acc45ea2a290
PrivilegedFolder=MegaPilot
InitLayoutEntry=SuperUser-Init
InitLayoutFolder=SuperUser/Init/

[Upgrade]
; Bootloader entry sequences of modes 1 and 2 (seven bytes, hexadecimal); a
; firmware image's meta block lies between them.
BootEntryMode1=A5 5A 01 4C 46 42 31
BootEntryMode2=A5 5A 02 4C 46 42 32
