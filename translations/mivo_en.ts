<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>mivo::CEffectPage</name>
    <message>
        <source>延时</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>重复</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>混响时间</source>
        <translation>Rev time</translation>
    </message>
    <message>
        <source>混响/回声</source>
        <translation>Rev/echo</translation>
    </message>
    <message>
        <source>主音量</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>到左右</source>
        <translation>L/R</translation>
    </message>
    <message>
        <source>到中置</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>到辅助1</source>
        <translation>Aux 1</translation>
    </message>
    <message>
        <source>到辅助2</source>
        <translation>Aux 2</translation>
    </message>
    <message>
        <source>均衡1:</source>
        <translation>EQ 1:</translation>
    </message>
    <message>
        <source>均衡2:</source>
        <translation>EQ 2:</translation>
    </message>
    <message>
        <source>效果模式:</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>效果扩展:</source>
        <translation>Extension</translation>
    </message>
    <message>
        <source>       效果参数</source>
        <translation>       Effect parameters</translation>
    </message>
    <message>
        <source>效果音量</source>
        <translation>Effect level</translation>
    </message>
    <message>
        <source>效果参量均衡</source>
        <translation>Effect parametric EQ</translation>
    </message>
</context>
<context>
    <name>mivo::CMainFrame</name>
    <message>
        <source>卡拉OK前级控制台[V5270]</source>
        <translation>Karaoke Preamplifier Console [V5270]</translation>
    </message>
</context>
<context>
    <name>mivo::CMicPage</name>
    <message>
        <source>主音量</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>到左右</source>
        <translation>L/R</translation>
    </message>
    <message>
        <source>到中置</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>到辅助1</source>
        <translation>Aux 1</translation>
    </message>
    <message>
        <source>到辅助2</source>
        <translation>Aux 2</translation>
    </message>
    <message>
        <source>话筒最大音量</source>
        <translation>Mic max level</translation>
    </message>
    <message>
        <source>话筒激励</source>
        <translation>Exciter</translation>
    </message>
    <message>
        <source>话筒噪声门</source>
        <translation>Noise gate</translation>
    </message>
    <message>
        <source>话筒限幅</source>
        <translation>Limiter</translation>
    </message>
    <message>
        <source>话筒自动增益</source>
        <translation>Auto gain</translation>
    </message>
    <message>
        <source>话筒12组链接</source>
        <translation>Group 1/2 link</translation>
    </message>
    <message>
        <source>话筒反馈抑制</source>
        <translation>Anti-feedback</translation>
    </message>
    <message>
        <source>低通</source>
        <translation>LPF</translation>
    </message>
    <message>
        <source>高音</source>
        <translation>HF</translation>
    </message>
    <message>
        <source>低音</source>
        <translation>LF</translation>
    </message>
    <message>
        <source>高通</source>
        <translation>HPF</translation>
    </message>
    <message>
        <source>话筒参数</source>
        <translation>Mic parameters</translation>
    </message>
    <message>
        <source>       话筒音量    </source>
        <translation>       Mic level    </translation>
    </message>
    <message>
        <source>输入增益</source>
        <translation>Input gain</translation>
    </message>
    <message>
        <source>话筒参量均衡</source>
        <translation>Mic parametric EQ</translation>
    </message>
</context>
<context>
    <name>mivo::CMivoView</name>
    <message>
        <source>打开配置文件</source>
        <translation>Open preset</translation>
    </message>
    <message>
        <source>保存配置文件</source>
        <translation>Save preset</translation>
    </message>
    <message>
        <source>从设备读取</source>
        <translation>Read from device</translation>
    </message>
    <message>
        <source>向设备写配置</source>
        <translation>Write to device</translation>
    </message>
    <message>
        <source>简易模式</source>
        <translation>Restricted mode</translation>
    </message>
    <message>
        <source>断开联接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>效果</source>
        <translation>Effect</translation>
    </message>
    <message>
        <source>话筒</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>音乐</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>系统</source>
        <translation>Output</translation>
    </message>
</context>
<context>
    <name>mivo::CMusicPage</name>
    <message>
        <source>主音量</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>到左右</source>
        <translation>L/R</translation>
    </message>
    <message>
        <source>到中置</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>超低音</source>
        <translation>Subwoofer</translation>
    </message>
    <message>
        <source>到辅助1</source>
        <translation>Aux 1</translation>
    </message>
    <message>
        <source>到辅助2</source>
        <translation>Aux 2</translation>
    </message>
    <message>
        <source>输入</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>音乐最大音量</source>
        <translation>Music max level</translation>
    </message>
    <message>
        <source>音乐噪声门</source>
        <translation>Noise gate</translation>
    </message>
    <message>
        <source>音乐限幅</source>
        <translation>Limiter</translation>
    </message>
    <message>
        <source>音乐自动增益</source>
        <translation>Auto gain</translation>
    </message>
    <message>
        <source>输入选择</source>
        <translation>Input select</translation>
    </message>
    <message>
        <source>音乐音量</source>
        <translation>Music level</translation>
    </message>
    <message>
        <source>输入增益</source>
        <translation>Input gain</translation>
    </message>
    <message>
        <source>音乐参数</source>
        <translation>Music parameters</translation>
    </message>
    <message>
        <source>音乐参量均衡</source>
        <translation>Music parametric EQ</translation>
    </message>
    <message>
        <source>均衡%1</source>
        <translation>EQ %1</translation>
    </message>
</context>
<context>
    <name>mivo::COutputPage</name>
    <message>
        <source>中置</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>超低音</source>
        <translation>Sub</translation>
    </message>
    <message>
        <source>辅助1</source>
        <translation>Aux 1</translation>
    </message>
    <message>
        <source>辅助2</source>
        <translation>Aux 2</translation>
    </message>
    <message>
        <source>房间均衡</source>
        <translation>Room EQ</translation>
    </message>
    <message>
        <source>中置均衡</source>
        <translation>Centre EQ</translation>
    </message>
    <message>
        <source>低音均衡</source>
        <translation>Bass EQ</translation>
    </message>
    <message>
        <source>面板锁</source>
        <translation>Panel lock</translation>
    </message>
    <message>
        <source>显示对比度</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>效果模式</source>
        <translation>Effect mode</translation>
    </message>
    <message>
        <source>低音相位</source>
        <translation>Bass phase</translation>
    </message>
    <message>
        <source>低音高通</source>
        <translation>Bass high-pass</translation>
    </message>
    <message>
        <source>低音低通</source>
        <translation>Bass low-pass</translation>
    </message>
    <message>
        <source>自动衰减</source>
        <translation>Auto atten.</translation>
    </message>
    <message>
        <source>辅助1：</source>
        <translation>Aux 1</translation>
    </message>
    <message>
        <source>输出音量</source>
        <translation>Output level</translation>
    </message>
    <message>
        <source>环绕延时</source>
        <translation>Surround delay</translation>
    </message>
    <message>
        <source>均衡%1</source>
        <translation>EQ %1</translation>
    </message>
</context>
<context>
    <name>mivo::CoreText</name>
    <message>
        <source>甜美</source>
        <translation>Warm</translation>
    </message>
    <message>
        <source>豪迈</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>激情</source>
        <translation>Fiery</translation>
    </message>
    <message>
        <source>简易模式</source>
        <translation>Restricted mode</translation>
    </message>
    <message>
        <source>全功能模式</source>
        <translation>Full-function mode</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>SerialPort Not Found!....</source>
        <translation>No serial port found.</translation>
    </message>
    <message>
        <source>Device Not Found...</source>
        <translation>Device not found: no serial port could be opened.</translation>
    </message>
    <message>
        <source>Device Not Found!....</source>
        <translation>Device not found: no answer on any serial port.</translation>
    </message>
    <message>
        <source>已联机并成功读取设备数据!</source>
        <translation>Connected: the settings were read from the device.</translation>
    </message>
    <message>
        <source>已成功向设备写入配置!</source>
        <translation>The settings were written to the device.</translation>
    </message>
    <message>
        <source>已成功断开设备连接!</source>
        <translation>Disconnected from the device.</translation>
    </message>
    <message>
        <source>Parameters File(*.cfg)</source>
        <translation>Preset files (*.cfg)</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Warnning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>The File is invalid...!</source>
        <translation>This file is not a valid preset.</translation>
    </message>
    <message>
        <source>File Save Failed...!</source>
        <translation>The preset could not be saved.</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Application Error</translation>
    </message>
    <message>
        <source>房间均衡</source>
        <translation>Room EQ</translation>
    </message>
    <message>
        <source>中置均衡</source>
        <translation>Centre EQ</translation>
    </message>
    <message>
        <source>低音均衡</source>
        <translation>Bass EQ</translation>
    </message>
    <message>
        <source>低音分频</source>
        <translation>Bass crossover</translation>
    </message>
</context>
</TS>
