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
    <message>
        <source>房间</source>
        <translation>Rooms</translation>
    </message>
    <message>
        <source>房间(&amp;R)</source>
        <translation>&amp;Rooms</translation>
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
    <message>
        <source>采用选中的值</source>
        <translation>Take selected values</translation>
    </message>
    <message>
        <source>简易模式：只能调整增益和电平，滤波器类型、频率和Q值已锁定。按此按钮切换到全功能模式。</source>
        <translation>Restricted mode: only gains and levels can be changed; filter types, frequencies and Q are locked. Press this button for full-function mode.</translation>
    </message>
    <message>
        <source>全功能模式：所有参数都可调整。按此按钮切换到简易模式，锁定滤波器类型、频率和Q值。</source>
        <translation>Full-function mode: every parameter can be changed. Press this button for restricted mode, which locks filter types, frequencies and Q.</translation>
    </message>
    <message>
        <source>“%1”有 %2 字节，不是配置文件：配置文件为 %3 字节（或只含主数据块的 %4 字节）。</source>
        <translation>“%1” has %2 bytes and is not a preset: a preset has %3 bytes (or %4 with the main block alone).</translation>
    </message>
    <message>
        <source>网络端口 %1 的连接已中断，联机已结束。</source>
        <translation>The connection of the network port %1 was dropped: the link has ended.</translation>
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
    <name>mivo::ChangeMark</name>
    <message>
        <source>已修改</source>
        <translation>Changed</translation>
    </message>
</context>
<context>
    <name>mivo::CompareWindow</name>
    <message>
        <source>比较</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>配置文件(&amp;P)…</source>
        <translation>&amp;Preset file…</translation>
    </message>
    <message>
        <source>读取设备(&amp;D)</source>
        <translation>Read &amp;device</translation>
    </message>
    <message>
        <source>采用选中的值(&amp;T)</source>
        <translation>&amp;Take selected</translation>
    </message>
    <message>
        <source>关闭(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>请选择要比较的配置。</source>
        <translation>Choose a setting to compare with.</translation>
    </message>
    <message>
        <source>控制台与 %1 比较：%2 处不同</source>
        <translation>Console against %1: %2 differences</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>the device</translation>
    </message>
    <message>
        <source>正在读取设备…</source>
        <translation>Reading the device…</translation>
    </message>
    <message>
        <source>页面</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>控制台</source>
        <translation>Console</translation>
    </message>
    <message>
        <source>对比</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>响应曲线(&amp;R):</source>
        <translation>&amp;Response curves:</translation>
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
    <message>
        <source>命令栏</source>
        <translation>Command row</translation>
    </message>
    <message>
        <source>写入设备(&amp;W)</source>
        <translation>&amp;Write to device</translation>
    </message>
    <message>
        <source>其中 %1 处“采用选中的值”无法即时送到设备，需用“写入设备”整体写入。</source>
        <translation>%1 of them “Take selected” cannot send to the processor live: “Write to device” writes them with the whole setting.</translation>
    </message>
    <message>
        <source>设备中为 %1；只能随整体写入送到设备</source>
        <translation>the processor holds %1; only a whole write sends it</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Note</translation>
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
<context>
    <name>mivo::Dialogs</name>
    <message>
        <source>未保存的修改</source>
        <translation>Unsaved changes</translation>
    </message>
    <message>
        <source>控制台的设置有修改，尚未保存到配置文件，也未写入设备。</source>
        <translation>The console&apos;s setting has changes that are neither saved to a preset file nor written to the device.</translation>
    </message>
    <message>
        <source>写入设备(&amp;W)</source>
        <translation>&amp;Write to device</translation>
    </message>
    <message>
        <source>向设备写配置</source>
        <translation>Write to device</translation>
    </message>
    <message>
        <source>登录场所服务器</source>
        <translation>Log In to the Venue Server</translation>
    </message>
    <message>
        <source>登录到 %1 以连接其房间：</source>
        <translation>Log in to %1 to reach its rooms:</translation>
    </message>
    <message>
        <source>用户(&amp;U)：</source>
        <translation>&amp;User:</translation>
    </message>
    <message>
        <source>密码(&amp;P)：</source>
        <translation>&amp;Password:</translation>
    </message>
</context>
<context>
    <name>mivo::EqImportDialog</name>
    <message>
        <source>导入均衡 - %1</source>
        <translation>Import equaliser - %1</translation>
    </message>
    <message>
        <source>导入到：</source>
        <translation>Import into:</translation>
    </message>
    <message>
        <source>频段</source>
        <translation>Band</translation>
    </message>
    <message>
        <source>文件中的滤波器</source>
        <translation>Filter in the file</translation>
    </message>
    <message>
        <source>原来</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>导入后</source>
        <translation>After import</translation>
    </message>
    <message>
        <source>代码（类型 频率 增益 Q）</source>
        <translation>Codes (type frequency gain Q)</translation>
    </message>
    <message>
        <source>（无：置平）</source>
        <translation>(none: set flat)</translation>
    </message>
    <message>
        <source>误差：最大 %1 dB（%2 Hz），均方根 %3 dB。逐个取整时：最大 %4 dB，均方根 %5 dB。</source>
        <translation>Error: largest %1 dB (at %2 Hz), RMS %3 dB. Each filter rounded on its own: largest %4 dB, RMS %5 dB.</translation>
    </message>
    <message>
        <source>文件中的前置增益 %1 dB 不会导入。</source>
        <translation>The file&apos;s preamp of %1 dB is not imported.</translation>
    </message>
    <message>
        <source>不能导入：%1</source>
        <translation>Cannot import: %1</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>频段拟合结果</source>
        <translation>Bands as fitted</translation>
    </message>
</context>
<context>
    <name>mivo::FieldTitles</name>
    <message>
        <source>左右</source>
        <translation>left/right</translation>
    </message>
    <message>
        <source>全功能</source>
        <translation>full function</translation>
    </message>
    <message>
        <source>面板锁定</source>
        <translation>panel lock</translation>
    </message>
    <message>
        <source>噪声门</source>
        <translation>noise gate</translation>
    </message>
    <message>
        <source>12组链接</source>
        <translation>group 1/2 link</translation>
    </message>
    <message>
        <source>反馈抑制</source>
        <translation>anti-feedback</translation>
    </message>
    <message>
        <source>高通</source>
        <translation>high-pass</translation>
    </message>
    <message>
        <source>低通</source>
        <translation>low-pass</translation>
    </message>
    <message>
        <source>混响回声比例</source>
        <translation>reverb/echo mix</translation>
    </message>
    <message>
        <source>自动衰减</source>
        <translation>auto attenuation</translation>
    </message>
    <message>
        <source>输入选择</source>
        <translation>input select</translation>
    </message>
    <message>
        <source>效果</source>
        <translation>effect</translation>
    </message>
    <message>
        <source>话筒</source>
        <translation>mic</translation>
    </message>
    <message>
        <source>音乐</source>
        <translation>music</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>output</translation>
    </message>
    <message>
        <source>模式</source>
        <translation>mode</translation>
    </message>
    <message>
        <source>延时</source>
        <translation>delay</translation>
    </message>
    <message>
        <source>均衡</source>
        <translation>EQ</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>frequency</translation>
    </message>
    <message>
        <source>增益</source>
        <translation>gain</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>type</translation>
    </message>
    <message>
        <source>扩展</source>
        <translation>extension</translation>
    </message>
    <message>
        <source>主</source>
        <translation>main</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>level</translation>
    </message>
    <message>
        <source>重复</source>
        <translation>repeat</translation>
    </message>
    <message>
        <source>混响</source>
        <translation>reverb</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>time</translation>
    </message>
    <message>
        <source>到</source>
        <translation>to</translation>
    </message>
    <message>
        <source>辅助</source>
        <translation>aux</translation>
    </message>
    <message>
        <source>中置</source>
        <translation>centre</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>display</translation>
    </message>
    <message>
        <source>对比度</source>
        <translation>contrast</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>auto</translation>
    </message>
    <message>
        <source>激励</source>
        <translation>exciter</translation>
    </message>
    <message>
        <source>输入</source>
        <translation>input</translation>
    </message>
    <message>
        <source>限幅</source>
        <translation>limiter</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>max</translation>
    </message>
    <message>
        <source>音调</source>
        <translation>tone</translation>
    </message>
    <message>
        <source>背景音乐</source>
        <translation>BGM</translation>
    </message>
    <message>
        <source>超低音</source>
        <translation>subwoofer</translation>
    </message>
    <message>
        <source>低音</source>
        <translation>bass</translation>
    </message>
    <message>
        <source>相位</source>
        <translation>phase</translation>
    </message>
    <message>
        <source>房间</source>
        <translation>room</translation>
    </message>
    <message>
        <source>字节</source>
        <translation>byte</translation>
    </message>
    <message>
        <source>（第二组）</source>
        <translation>(second group)</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>select</translation>
    </message>
    <message>
        <source>比例</source>
        <translation>mix</translation>
    </message>
    <message>
        <source>回声</source>
        <translation>echo</translation>
    </message>
</context>
<context>
    <name>mivo::HistoryWindow</name>
    <message>
        <source>历史记录</source>
        <translation>History</translation>
    </message>
    <message>
        <source>%1 的快照（最新的在前）</source>
        <translation>Snapshots of %1, newest first</translation>
    </message>
    <message>
        <source>这个设备还没有快照。</source>
        <translation>No snapshots of this device yet.</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>What</translation>
    </message>
    <message>
        <source>打开(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>比较(&amp;C)…</source>
        <translation>&amp;Compare…</translation>
    </message>
    <message>
        <source>关闭(&amp;L)</source>
        <translation>C&amp;lose</translation>
    </message>
    <message>
        <source>从设备读取</source>
        <translation>Read from device</translation>
    </message>
    <message>
        <source>写入设备</source>
        <translation>Written to device</translation>
    </message>
    <message>
        <source>写入前读取</source>
        <translation>Read before a write</translation>
    </message>
    <message>
        <source>最近读到</source>
        <translation>Last found</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
</context>
<context>
    <name>mivo::MainMenus</name>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>设备(&amp;D)</source>
        <translation>&amp;Device</translation>
    </message>
    <message>
        <source>视图(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>打开配置文件(&amp;O)…</source>
        <translation>&amp;Open preset…</translation>
    </message>
    <message>
        <source>最近的配置文件(&amp;R)</source>
        <translation>&amp;Recent presets</translation>
    </message>
    <message>
        <source>(无)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>退出(&amp;Q)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>撤销(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>重做(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>从设备读取(&amp;R)</source>
        <translation>&amp;Read from device</translation>
    </message>
    <message>
        <source>向设备写配置(&amp;W)</source>
        <translation>&amp;Write to device</translation>
    </message>
    <message>
        <source>断开联接(&amp;D)</source>
        <translation>&amp;Disconnect</translation>
    </message>
    <message>
        <source>历史记录(&amp;H)…</source>
        <translation>&amp;History…</translation>
    </message>
    <message>
        <source>比较(&amp;C)…</source>
        <translation>&amp;Compare…</translation>
    </message>
    <message>
        <source>关于(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>关于 Mivo 控制台</source>
        <translation>About the Mivo console</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Mivo 控制台&lt;/b&gt; %1&lt;/p&gt;&lt;p&gt;卡拉OK数字音频处理器的电脑控制台。&lt;/p&gt;&lt;p&gt;基于 Qt %2。&lt;/p&gt;&lt;p&gt;MIT 许可证发布。&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Mivo console&lt;/b&gt; %1&lt;/p&gt;&lt;p&gt;The PC control console for a karaoke digital audio processor.&lt;/p&gt;&lt;p&gt;Built on Qt %2.&lt;/p&gt;&lt;p&gt;Released under the MIT licence.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>端口(&amp;P)…</source>
        <translation>&amp;Ports…</translation>
    </message>
    <message>
        <source>场所(&amp;V)…</source>
        <translation>&amp;Venue…</translation>
    </message>
    <message>
        <source>保存配置文件(&amp;S)</source>
        <translation>&amp;Save preset</translation>
    </message>
    <message>
        <source>配置文件另存为(&amp;A)…</source>
        <translation>Save preset &amp;as…</translation>
    </message>
    <message>
        <source>撤销 %1(&amp;U)</source>
        <translation>&amp;Undo %1</translation>
    </message>
    <message>
        <source>重做 %1(&amp;R)</source>
        <translation>&amp;Redo %1</translation>
    </message>
    <message>
        <source>导入均衡(&amp;I)…</source>
        <translation>&amp;Import equaliser…</translation>
    </message>
    <message>
        <source>导出均衡(&amp;X)</source>
        <translation>E&amp;xport equaliser</translation>
    </message>
    <message>
        <source>测量曲线(&amp;M)…</source>
        <translation>&amp;Measurement…</translation>
    </message>
    <message>
        <source>清除测量曲线(&amp;L)</source>
        <translation>C&amp;lear measurement</translation>
    </message>
</context>
<context>
    <name>mivo::PageControls</name>
    <message>
        <source>简易模式下已锁定：按上方的模式按钮切换到全功能模式即可修改。</source>
        <translation>Locked in restricted mode: press the mode button above for full-function mode to change it.</translation>
    </message>
</context>
<context>
    <name>mivo::PortFailureText</name>
    <message>
        <source>尝试过的端口：</source>
        <translation>Ports tried:</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>没有这个设备</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>无法打开</source>
        <translation>could not be opened</translation>
    </message>
    <message>
        <source>处理器没有应答</source>
        <translation>no answer from the processor</translation>
    </message>
    <message>
        <source>不是串口设备，而是%1</source>
        <translation>not a serial device, but %1</translation>
    </message>
    <message>
        <source>正被其他程序占用：请关闭该程序后重试</source>
        <translation>busy: in use by another program; close that program and try again</translation>
    </message>
    <message>
        <source>无权打开：设备属于用户组“%1”，请把您的用户加入该组（sudo usermod -aG %1 $USER），然后注销并重新登录</source>
        <translation>permission denied: the device belongs to the group &quot;%1&quot;; add your user to that group (sudo usermod -aG %1 $USER), then log out and in again</translation>
    </message>
    <message>
        <source>无权打开：设备属于用户组“%1”，您的用户是在本次登录之后才加入该组的，请注销并重新登录</source>
        <translation>permission denied: the device belongs to the group &quot;%1&quot;, which your user joined after this session started; log out and in again</translation>
    </message>
    <message>
        <source>无权打开：设备的用户组“%1”也没有读写权限，请向系统管理员申请权限</source>
        <translation>permission denied, and the device&apos;s group &quot;%1&quot; may not open it either; ask the system&apos;s administrator for access</translation>
    </message>
    <message>
        <source>网络端口：%1</source>
        <translation>network port: %1</translation>
    </message>
    <message>
        <source>设备：%1</source>
        <translation>Device: %1</translation>
    </message>
    <message>
        <source>一个文件夹</source>
        <translation>a folder</translation>
    </message>
    <message>
        <source>一个普通文件</source>
        <translation>a regular file</translation>
    </message>
    <message>
        <source>一个块设备（磁盘）</source>
        <translation>a block device (a disk)</translation>
    </message>
    <message>
        <source>既不是文件也不是设备</source>
        <translation>neither a file nor a device</translation>
    </message>
    <message>
        <source>一个不是终端的设备</source>
        <translation>a device that is not a terminal</translation>
    </message>
    <message>
        <source>主机名无法解析</source>
        <translation>name not resolved</translation>
    </message>
    <message>
        <source>连接被拒绝</source>
        <translation>connection refused</translation>
    </message>
    <message>
        <source>设置线路参数时连接中断</source>
        <translation>connection dropped while the line was being set</translation>
    </message>
    <message>
        <source>%1 秒内没有应答</source>
        <translation>no answer within %1 s</translation>
    </message>
    <message>
        <source>连接已中断</source>
        <translation>the connection was dropped</translation>
    </message>
    <message>
        <source>设备已断开</source>
        <translation>the device went away</translation>
    </message>
    <message>
        <source>没有应答，只收到杂乱的字节</source>
        <translation>no reply, only noise</translation>
    </message>
</context>
<context>
    <name>mivo::PortsDialog</name>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>读取时先按顺序尝试这些端口，然后才扫描系统的串口。</source>
        <translation>A read tries these ports first, in this order, before it scans the system&apos;s serial ports.</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>系统串口(&amp;S):</source>
        <translation>&amp;System port:</translation>
    </message>
    <message>
        <source>网络端口(&amp;N):</source>
        <translation>&amp;Network port:</translation>
    </message>
    <message>
        <source>名称(&amp;M):</source>
        <translation>Na&amp;me:</translation>
    </message>
    <message>
        <source>添加串口(&amp;A)</source>
        <translation>&amp;Add serial port</translation>
    </message>
    <message>
        <source>添加网络端口(&amp;T)</source>
        <translation>Add ne&amp;twork port</translation>
    </message>
    <message>
        <source>上移(&amp;U)</source>
        <translation>Move &amp;up</translation>
    </message>
    <message>
        <source>下移(&amp;D)</source>
        <translation>Move &amp;down</translation>
    </message>
    <message>
        <source>删除(&amp;R)</source>
        <translation>&amp;Remove</translation>
    </message>
    <message>
        <source>(没有串口)</source>
        <translation>(no serial ports)</translation>
    </message>
    <message>
        <source>%1 已在列表中</source>
        <translation>%1 is in the list already</translation>
    </message>
    <message>
        <source>CA 证书</source>
        <translation>CA certificate</translation>
    </message>
    <message>
        <source>%1 不是网络端口：应为 tcp://主机:端口、rfc2217://主机:端口、tls://主机:端口 或 rfc2217+tls://主机:端口</source>
        <translation>%1 is not a network port: a network port is tcp://HOST:PORT, rfc2217://HOST:PORT, tls://HOST:PORT or rfc2217+tls://HOST:PORT</translation>
    </message>
    <message>
        <source>%1：CA 证书只用于 tls:// 和 rfc2217+tls:// 端口</source>
        <translation>%1: a CA certificate is for tls:// and rfc2217+tls:// ports only</translation>
    </message>
    <message>
        <source>%1 不是文件</source>
        <translation>%1 is not a file</translation>
    </message>
    <message>
        <source>CA 证书文件(&amp;F):</source>
        <translation>CA certificate &amp;file:</translation>
    </message>
</context>
<context>
    <name>mivo::RangeWarnings</name>
    <message>
        <source>超出范围的设置</source>
        <translation>Settings out of range</translation>
    </message>
    <message>
        <source>配置文件中有 %1 项设置超出控制台可设置的范围：%2。
已按原样载入。</source>
        <translation>%1 settings in the preset lie outside the range the console can set: %2.
They were loaded as they stand.</translation>
    </message>
    <message>
        <source>控制台的设置中有 %1 项超出可设置的范围：%2。
处理器如何处理这些值无法预知。仍要写入设备吗？</source>
        <translation>%1 settings lie outside the range the console can set: %2.
What the processor makes of them cannot be foreseen. Write to the device anyway?</translation>
    </message>
    <message>
        <source>%1，另有 %2 项</source>
        <translation>%1 and %2 more</translation>
    </message>
</context>
<context>
    <name>mivo::RelayLogins</name>
    <message>
        <source>用户名或密码不正确，未能登录到 %1。</source>
        <translation>Wrong user or password: not logged in to %1.</translation>
    </message>
    <message>
        <source>未能登录到 %1。</source>
        <translation>Could not log in to %1.</translation>
    </message>
    <message>
        <source>%1 接受了登录，但没有给出令牌。</source>
        <translation>%1 took the login but gave no token.</translation>
    </message>
</context>
<context>
    <name>mivo::ResponseGraph</name>
    <message>
        <source>频段 %1
频率 %2
增益 %3 dB
Q %4</source>
        <translation>Band %1
Frequency %2
Gain %3 dB
Q %4</translation>
    </message>
    <message>
        <source>测量曲线（偏移 %1 dB）</source>
        <translation>Measurement (offset %1 dB)</translation>
    </message>
    <message>
        <source>预测结果</source>
        <translation>Predicted result</translation>
    </message>
</context>
<context>
    <name>mivo::RoomsPanel</name>
    <message>
        <source>房间</source>
        <translation>Room</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>全部检查(&amp;K)</source>
        <translation>Chec&amp;k all</translation>
    </message>
    <message>
        <source>联接(&amp;L)</source>
        <translation>Co&amp;nnect</translation>
    </message>
    <message>
        <source>写入预设(&amp;P)</source>
        <translation>Write &amp;preset</translation>
    </message>
    <message>
        <source>比较(&amp;M)</source>
        <translation>Co&amp;mpare</translation>
    </message>
    <message>
        <source>未打开场所文件</source>
        <translation>No venue open</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>场所</source>
        <translation>Venue</translation>
    </message>
    <message>
        <source>场所文件无法使用，未作任何改动：
%1</source>
        <translation>The venue file is refused; nothing was changed:
%1</translation>
    </message>
    <message>
        <source>房间“%1”没有指定预设。</source>
        <translation>Room &quot;%1&quot; names no preset.</translation>
    </message>
    <message>
        <source>房间“%1”的预设未能写入并核对：
%2</source>
        <translation>The preset of room &quot;%1&quot; was not written and verified:
%2</translation>
    </message>
    <message>
        <source>房间“%1”已写入预设并核对无误。</source>
        <translation>Room &quot;%1&quot; now holds its preset: written and verified.</translation>
    </message>
    <message>
        <source>控制台已联接此房间</source>
        <translation>the console is linked to this room</translation>
    </message>
    <message>
        <source>未检查</source>
        <translation>not checked</translation>
    </message>
    <message>
        <source>与预设一致</source>
        <translation>matches its preset</translation>
    </message>
    <message>
        <source>有 %1 项与预设不同</source>
        <translation>differs in %1 fields</translation>
    </message>
    <message>
        <source>无法联接</source>
        <translation>unreachable</translation>
    </message>
    <message>
        <source>房间正在联接、检查或写入：请等它结束后再写配置。</source>
        <translation>A room is being linked, checked or written: wait until that has ended, then write.</translation>
    </message>
    <message>
        <source>最近快照</source>
        <translation>Last snapshot</translation>
    </message>
    <message>
        <source>读取失败：%1</source>
        <translation>the read failed: %1</translation>
    </message>
    <message>
        <source>写入前的读取失败（未写入任何内容）：%1</source>
        <translation>the read before the write failed (nothing was written): %1</translation>
    </message>
    <message>
        <source>写入失败：%1</source>
        <translation>the write failed: %1</translation>
    </message>
    <message>
        <source>写入中途失败，处理器可能保存了新旧混合的配置，请重新写入：%1</source>
        <translation>the write failed part-way, so the processor may hold a mix of the old and new setting (write again): %1</translation>
    </message>
    <message>
        <source>已写入，但回读失败，处理器可能只保存了部分预设：%1</source>
        <translation>written, but the read-back failed, so the processor may hold part of its preset: %1</translation>
    </message>
</context>
<context>
    <name>mivo::StatusLine</name>
    <message>
        <source>已联机</source>
        <translation>Linked</translation>
    </message>
    <message>
        <source>未联机</source>
        <translation>Not linked</translation>
    </message>
    <message>
        <source>正在联机…</source>
        <translation>Linking…</translation>
    </message>
    <message>
        <source>端口：%1</source>
        <translation>Port: %1</translation>
    </message>
    <message>
        <source>配置文件：%1</source>
        <translation>Preset: %1</translation>
    </message>
    <message>
        <source>* 有未保存的修改</source>
        <translation>* Unsaved changes</translation>
    </message>
    <message>
        <source>无修改</source>
        <translation>No changes</translation>
    </message>
    <message>
        <source>正在断开…</source>
        <translation>Disconnecting…</translation>
    </message>
</context>
<context>
    <name>mivo::TuningActions</name>
    <message>
        <source>导入均衡</source>
        <translation>Import equaliser</translation>
    </message>
    <message>
        <source>导出均衡</source>
        <translation>Export equaliser</translation>
    </message>
    <message>
        <source>测量曲线</source>
        <translation>Measurement</translation>
    </message>
    <message>
        <source>无法读取文件 %1。</source>
        <translation>Cannot read the file %1.</translation>
    </message>
    <message>
        <source>无法写入文件 %1。</source>
        <translation>Cannot write the file %1.</translation>
    </message>
    <message>
        <source>%1 不是滤波器文件：%2</source>
        <translation>%1 is not a filter file: %2</translation>
    </message>
    <message>
        <source>%1 不是测量文件：%2</source>
        <translation>%1 is not a measurement file: %2</translation>
    </message>
    <message>
        <source>导入均衡到 %1</source>
        <translation>Import equaliser into %1</translation>
    </message>
    <message>
        <source>滤波器文件 (*.txt *.cfg);;所有文件 (*)</source>
        <translation>Filter files (*.txt *.cfg);;All files (*)</translation>
    </message>
    <message>
        <source>测量文件 (*.txt);;所有文件 (*)</source>
        <translation>Measurement files (*.txt);;All files (*)</translation>
    </message>
</context>
<context>
    <name>mivo::VenueDialogs</name>
    <message>
        <source>打开场所文件</source>
        <translation>Open venue file</translation>
    </message>
    <message>
        <source>场所文件 (*.toml);;所有文件 (*)</source>
        <translation>Venue files (*.toml);;All files (*)</translation>
    </message>
    <message>
        <source>写入预设</source>
        <translation>Write preset</translation>
    </message>
    <message>
        <source>将房间“%1”的预设写入其处理器？
写入前会保存处理器现有的设置，写入后会读回核对。</source>
        <translation>Write the preset of room &quot;%1&quot; into its processor?
Its present setting is kept first, and the preset is read back afterwards.</translation>
    </message>
</context>
<context>
    <name>mivo::WriteTargetText</name>
    <message>
        <source>控制台未联机。写配置会用控制台的设置替换房间“%1”（端口 %2）处理器的全部设置。
确定要写入吗？</source>
        <translation>The console is not linked. Writing replaces the whole setting of the processor of room “%1” (port %2) with the console&apos;s setting.
Write now?</translation>
    </message>
    <message>
        <source>控制台未联机。写配置会用控制台的设置替换端口 %1 上处理器的全部设置。
确定要写入吗？</source>
        <translation>The console is not linked. Writing replaces the whole setting of the processor on port %1 with the console&apos;s setting.
Write now?</translation>
    </message>
    <message>
        <source>控制台未联机。写配置会用控制台的设置替换以下端口中第一个应答的处理器的全部设置：%1
确定要写入吗？</source>
        <translation>The console is not linked. Writing replaces the whole setting of the first processor that answers on these ports, in this order, with the console&apos;s setting: %1
Write now?</translation>
    </message>
    <message>
        <source>控制台未联机。写配置会用控制台的设置替换所找到处理器的全部设置。
确定要写入吗？</source>
        <translation>The console is not linked. Writing replaces the whole setting of the processor it finds with the console&apos;s setting.
Write now?</translation>
    </message>
    <message>
        <source>写入的端口：%1</source>
        <translation>Port written: %1</translation>
    </message>
    <message>
        <source>写入的房间：%1（端口 %2）</source>
        <translation>Room written: %1 (port %2)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
</TS>
