#include "WebLinks.h"

namespace {

WebLink link(const char* caption, const char* url)
{
    return {QString::fromUtf8(caption), QUrl(QString::fromLatin1(url))};
}

WebLinkGroup group(const char* caption, const char* objectName, QList<WebLink> links)
{
    return {QString::fromUtf8(caption), QString::fromUtf8(objectName), std::move(links)};
}

WebLinkGroup custodianBanks()
{
    return group("各托管银行网址", "tuoying",
                 {
                     link("工商银行", "https://www.icbc.com.cn/"),
                     link("农业银行", "https://www.abchina.com/"),
                     link("建设银行", "https://www.ccb.com/"),
                     link("中国银行", "https://www.boc.cn/"),
                     link("交通银行", "https://www.bankcomm.com/"),
                     link("招商银行", "https://www.cmbchina.com/"),
                     link("广发银行", "https://www.cgbchina.com.cn/"),
                     link("民生银行", "https://www.cmbc.com.cn/"),
                     link("光大银行", "https://www.cebbank.com/"),
                     link("中信银行", "https://www.citicbank.com/"),
                 });
}

WebLinkGroup companiesBToF()
{
    return group("基金管理公司b到f", "基金管理公司b到f",
                 {
                     link("宝盈基金管理公司", "https://www.byfunds.com/"),
                     link("博时基金管理公司", "https://www.bosera.com/"),
                     link("长城基金管理公司", "https://www.ccfund.com.cn/"),
                     link("长盛基金管理公司", "https://www.csfunds.com.cn/"),
                     link("长信基金管理公司", "https://www.cxfund.com.cn/"),
                     link("大成基金基金管理公司", "https://www.dcfund.com.cn/"),
                     link("东方基金管理公司", "https://www.orient-fund.com/"),
                     link("东吴基金管理公司", "https://www.scfund.com.cn/"),
                     link("富国基金管理公司", "https://www.fullgoal.com.cn/"),
                 });
}

WebLinkGroup companiesGToH()
{
    return group("基金管理公司g到h", "基金管理公司g到h",
                 {
                     link("工银瑞信基金管理公司", "https://www.icbccs.com.cn/"),
                     link("光大保德信基金管理公司", "https://www.epf.com.cn/"),
                     link("广发基金管理公司", "https://www.gffunds.com.cn/"),
                     link("国海富兰克林基金管理公司", "https://www.ftsfund.com/"),
                     link("国联安基金管理公司", "https://www.cpicfunds.com/"),
                     link("国泰基金基金管理公司", "https://www.gtfund.com/"),
                     link("国投瑞银基金管理公司", "https://www.ubssdic.com/"),
                     link("海富通基金管理公司", "https://www.hftfund.com/"),
                     link("华安基金管理公司", "https://www.huaan.com.cn/"),
                     // Now 华宝基金.
                     link("华宝兴业基金管理有限公司", "https://www.fsfund.com/"),
                     link("华富基金管理有限公司", "https://www.hffund.com/"),
                     link("华夏基金管理公司", "https://www.chinaamc.com/"),
                     link("汇丰晋信基金管理公司", "https://www.hsbcjt.cn/"),
                     link("汇添富基金管理公司", "https://www.99fund.com/"),
                 });
}

WebLinkGroup companiesJToS()
{
    return group("基金管理公司j到s", "基金管理公司j到s",
                 {
                     link("嘉实基金管理公司", "https://www.jsfund.cn/"),
                     link("建信基金管理公司", "https://www.ccbfund.cn/"),
                     link("交银施罗德基金管理公司", "https://www.fund001.com/"),
                     link("金鹰基金管理公司", "https://www.gefund.com.cn/"),
                     link("景顺长城基金管理公司", "https://www.igwfmc.com/"),
                     // Now 摩根士丹利基金.
                     link("巨田基金管理公司", "https://www.msfunds.com.cn/"),
                     link("南方基金管理公司", "https://www.nffund.com/"),
                     link("诺安基金管理有限公司", "https://www.lionfund.com.cn/"),
                     link("鹏华基金管理有限公司", "https://www.phfund.com.cn/"),
                     link("融通基金管理有限公司", "https://www.rtfund.com/"),
                     // Now 摩根基金管理(中国).
                     link("上投摩根基金管理公司", "https://am.jpmorgan.com/cn/"),
                     // Now 申万菱信基金.
                     link("申万巴黎基金管理公司", "https://www.swsmu.com/"),
                 });
}

WebLinkGroup companiesTToX()
{
    return group("基金管理公司t到x", "基金管理公司t到x",
                 {
                     // Now 宏利基金 (formerly 泰达宏利).
                     link("泰达荷银基金管理有限公司", "https://www.mfcteda.com/"),
                     link("泰信基金管理有限公司", "https://www.ftfund.com/"),
                     link("天弘基金管理有限公司", "https://www.thfund.com.cn/"),
                     link("天治基金管理有限公司", "https://www.chinanature.com.cn/"),
                     link("万家基金管理有限公司", "https://www.wjasset.com/"),
                     // Now 新华基金.
                     link("新世纪基金管理有限公司", "https://www.ncfund.com.cn/"),
                     // Now 中信保诚基金.
                     link("信诚基金管理有限公司", "https://www.citicprufunds.com.cn/"),
                     // Now 信达澳亚基金.
                     link("信达澳银基金管理有限公司", "https://www.fscinda.com/"),
                     // The company of that name in this list became 兴业全球基金, now 兴证全球基金.
                     link("兴业基金管理有限公司", "https://www.xqfunds.com/"),
                 });
}

WebLinkGroup companiesYToZ()
{
    return group("基金管理公司y到z", "基金管理公司y到z",
                 {
                     link("易方达基金管理有限公司", "https://www.efunds.com.cn/"),
                     link("益民基金管理有限公司", "https://www.ymfund.com/"),
                     link("银华基金管理有限公司", "https://www.yhfund.com.cn/"),
                     link("银河基金管理有限公司", "https://www.galaxyasset.com/"),
                     // Now 华泰柏瑞基金.
                     link("友邦华泰基金管理有限公司", "https://www.huatai-pb.com/"),
                     link("招商基金管理有限公司", "https://www.cmfchina.com/"),
                     link("中海基金管理有限公司", "https://www.zhfund.com/"),
                     link("中欧基金管理有限公司", "https://www.zofund.com/"),
                     // Merged into 华夏基金 (listed above) by their owner 中信证券, whose site this is.
                     link("中信基金管理有限公司", "https://www.citics.com/"),
                     // Now 中银基金.
                     link("中银国际基金管理有限公司", "https://www.bocim.com/"),
                     link("中邮创业基金管理有限公司", "https://www.postfund.com.cn/"),
                 });
}

QList<WebLinkGroup> buildGroups()
{
    return {custodianBanks(), companiesBToF(), companiesGToH(), companiesJToS(), companiesTToX(), companiesYToZ()};
}

} // namespace

const QList<WebLinkGroup>& webLinkGroups()
{
    static const QList<WebLinkGroup> groups = buildGroups();
    return groups;
}
