[Version]
Height=5544
Top=0
Left=0

[Status]
Height=4700
Top=0
Left=370

[Output1]
Height=5070
Top=0
Left=694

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
Height=4127
Top=400
Left=0

[Input2]
Height=4134
Top=400
Left=184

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
Height=4471
Top=198
Left=370

[Temper1]
Height=4810
Top=246
Left=694

[Temper2]
Height=4889
Top=494
Left=0

[TestValue]
Height=40

[OutputEnergy]
Height=9031
Top=134
Left=694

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
Height=40

[PUFunction]
Height=40

[QUCtrl]
Height=40

[CosPCtrl]
Height=40

[ActivePower]
Height=40

[PFCtrl]
Height=40

[FanFail]
Height=40

[Factory]
Height=40

[VIPGain]
Height=40

[ADC]
Height=40

[FRT]
Height=40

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
Height=4982
Top=0
Left=938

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
Height=40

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
Height=40

[StringCurr]
Height=40

[StringCurr2]
Height=40

[MaxOutputVal]
Height=40

[MaxInputVal]
Height=40

[MaxInputVal2]
Height=40

[CosphiOfU]
Height=40

[RPR_OVGR]
Height=40

[QofP]
Height=40

[DcRelayAccTimes]
Height=40

[AntiPid]
Height=40

[EPO]
Height=40

[DeratingRecords]
Height=40

[MonthlyEnergy]
Height=40

[ARCTest]
Height=40

[DryContact]
Height=40

[WarnEvent]
Height=40

[NightMode]
Height=40

[ExtendCosphiP]
Height=40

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
Height=40

[InternalMeterPhaseU]
Height=40

[InternalMeterPhaseW]
Height=40

[InternalMeterPhaseUW]
Height=40

[VoltageSuppression]
Height=40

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
Height=40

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
Height=40

[RapidShutdown]
Height=40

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
Height=40

[MaxMinFreqRecord]
Height=40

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
Height=40

[ROCOF_Island]
Height=40

[CSWriteSN]
Height=40

[NightTimeReactive]
Height=40

[EnterService]
Height=40

[Islanding]
Height=40

[Islanding2]
Height=40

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
