[Version]
Height=40

[Status]
Height=40

[Output1]
Height=40

[Output2]
Height=40

[Output3]
Height=40

[LN_ST]
Height=40

[SA3P]
Height=40

[Input7]
Height=40

[Input8]
Height=40

[Input9]
Height=40

[Input10]
Height=40

[Input11]
Height=40

[Input12]
Height=40

[Input1]
Height=40

[Input2]
Height=40

[Input3]
Height=40

[Input4]
Height=40

[Input5]
Height=40

[Input6]
Height=40

[VBus]
Height=40

[TotalBus]
Height=40

[TotPow]
Height=40

[Temper1]
Height=40

[Temper2]
Height=40

[TestValue]
Height=40

[OutputEnergy]
Height=40

[Country]
Height=40

[UacProtect]
Height=40

[FreqProtect]
Height=40

[ErrorEvent]
Height=40

[RecordOPV]
Height=40

[RecordVin]
Height=40

[RecordOPVLo]
Height=40

[RecordThermal]
Height=40

[JapanErrorEvent]
Height=40

[Insulation]
Height=40

[GroundCurrent]
Height=40

[DCInject]
Height=40

[ReactivePower]
Height=9798
Top=500
Left=0

[PUFunction]
Height=7331
Top=1910
Left=340

[QUCtrl]
Height=4337
Top=1560
Left=0

[CosPCtrl]
Height=5696
Top=500
Left=480

[ActivePower]
Height=8213
Top=1910
Left=0

[PFCtrl]
Height=4285
Top=1910
Left=690

[FanFail]
Height=40

[Factory]
Height=40

[VIPGain]
Height=40

[ADC]
Height=40

[FRT]
Height=2182
Top=2320
Left=560

[DailyEnergy]
Height=40

[JapanSet]
Height=40

[JapUserSet]
Height=40

[JapUserSetOld]
Height=40

[BTINFO]
Height=40

[BTCTRL]
Height=40

[Subsidy]
Height=40

[LoadPower]
Height=40

[LoadPower2]
Height=40

[LoadPower3]
Height=40

[Poll01]
Height=40

[Poll02]
Height=40

[Poll03]
Height=40

[Poll04]
Height=40

[InvTime]
Height=40

[ErrorCodes]
Height=40

[KestrelMM]
Height=40

[KRL_Thm]
Height=40

[KRL_OPV]
Height=40

[KRL_Vin]
Height=40

[KRL_OPVLO]
Height=40

[KRL_SetPnt]
Height=40

[KRL_Energy]
Height=40

[MultiRelay]
Height=40

[TarnisTest]
Height=40

[EnergyClone]
Height=40

[DryContactTest]
Height=10225
Top=3170
Left=0

[CommProtection]
Height=40

[AcTerminal]
Height=40

[AntiIsland]
Height=40

[AustraliaSet]
Height=40

[PellamSetting]
Height=40

[OnSiteRepair]
Height=40

[QbyNight]
Height=6052
Top=1100
Left=1000

[StringCurr]
Height=40

[StringCurr2]
Height=40

[MaxOutputVal]
Height=8778
Top=144
Left=276

[MaxInputVal]
Height=7929
Top=0
Left=276

[MaxInputVal2]
Height=40

[CosphiOfU]
Height=6500
Top=1560
Left=590

[RPR_OVGR]
Height=40

[QofP]
Height=3068
Top=1100
Left=0

[DcRelayAccTimes]
Height=40

[AntiPid]
Height=4847
Top=3170
Left=660

[EPO]
Height=40

[DeratingRecords]
Height=10948
Top=124
Left=0

[MonthlyEnergy]
Height=40

[ARCTest]
Height=4542
Top=3170
Left=900

[DryContact]
Height=7223
Top=3170
Left=310

[WarnEvent]
Height=40

[NightMode]
Height=40

[ExtendCosphiP]
Height=9590
Top=500
Left=820

[BTModule1]
Height=40

[BTModule2]
Height=40

[CalibrateInput]
Height=40

[CalibrateSC]
Height=40

[MPPTSwitch]
Height=40

[QofP_247]
Height=4832
Top=1100
Left=500

[InternalMeterPhaseU]
Height=40

[InternalMeterPhaseW]
Height=40

[InternalMeterPhaseUW]
Height=40

[VoltageSuppression]
Height=13679
Top=1560
Left=920

[JapanSet3P]
Height=40

[UserSetJapan3P]
Height=40

[Tovrik]
Height=40

[MasterDCB]
Height=40

[SlaveDCB]
Height=40

[PowerMeterInfo]
Height=40

[Mask1]
Height=40

[Mask2]
Height=40

[Mask3]
Height=40

[Mask4]
Height=40

[Mask5]
Height=40

[Mask6]
Height=40

[Mask7]
Height=40

[DarkCurrent]
Height=8155
Top=3360
Left=0

[ShipmentTest]
Height=40

[JapanRemoteCtrl]
Height=40

[JapanProtectSet]
Height=40

[JapanVersion]
Height=40

[MaxApparentPowerCarrowHV]
Height=40

[InvRelayTimes]
Height=9386
Top=0
Left=0

[RapidShutdown]
Height=9612
Top=2860
Left=450

[DerateRecordPM]
Height=40

[DerateRecordPF]
Height=40

[DerateRecordRampUp]
Height=40

[DerateRecordOthers]
Height=40

[StringCurrentSetting]
Height=40

[RippleControl]
Height=40

[RideThroughCheck]
Height=40

[PVArrayWiring]
Height=40

[PVArrayDisplay]
Height=40

[AcCouplingTest]
Height=40

[WifiFunction]
Height=40

[VDE4110Rescue]
Height=7552
Top=2860
Left=660

[MaxMinFreqRecord]
Height=11219
Top=234
Left=276

[RepoweringMode]
Height=40

[BTDDVersion]
Height=40

[EVVersion]
Height=40

[EVInformation]
Height=40

[StringNumSet]
Height=40

[AntiIslandingSet]
Height=40

[ErrorCount]
Height=40

[ErrorCountDovrek]
Height=40

[ExtendedErrorEvent]
Height=40

[TestValueFix]
Height=40

[TestValuePage6]
Height=40

[MaxOutputOccurTime]
Height=40

[MaxIntputOccurTime1]
Height=40

[MaxIntputOccurTime2]
Height=40

[FSM_PofF]
Height=5066
Top=2320
Left=0

[ROCOF_Island]
Height=7775
Top=2320
Left=290

[CSWriteSN]
Height=40

[NightTimeReactive]
Height=12248
Top=900
Left=0

[EnterService]
Height=40

[Islanding]
Height=6552
Top=2860
Left=0

[Islanding2]
Height=6902
Top=2860
Left=180

[CheckDiffT]
Height=40

[HybridSystemSetPQN]
Height=40

[PQN_Debug]
Height=40

[HyBT_Info]
Height=40

[IV_Curve]
Height=40

[VarnelEX_PQN]
Height=40

[FanTest]
Height=40

[FanNoiseCtrl]
Height=40

[CarrowHV_DeratingType]
Height=40
