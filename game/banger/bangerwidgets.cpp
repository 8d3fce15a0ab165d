// The banks that tune the records and the manager at run time.
#include "banger/bangerdata.h"

#include <cfloat>

#include "bank/bank.h"
#include "data/callback.h"

// The CollisionPrim slider edits this one value, shared by every record, not the record itself.
// AddWidgets never loads it from the record, so the slider shows whatever was last set, whichever
// record is shown. ChooseShape is what copies it into the record.
int32_t qvBangerData::sm_SharedPrim = 0;

// The slider offers only 0 to 9 of the numbers a record may hold: it starts from none.
void qvBangerData::AddWidgets(bkBank* bank) {
    // Because this runs on every rebuild of the record's widgets, choosing the record again in
    // ChooseRecord also sets its TexNumber back to 0.
    TexNumber = 0;
    ovNode::AddWidgets(bank);
    bank->AddButton(GetName() ? GetName() : FileName());
    bank->AddSlider("Mass", &Mass, 0.0f, FLT_MAX, 1.0f);
    bank->AddVectorSlider("Size", &Size, 0.0f, MAX_SIZE, 0.1f);
    // Changes to Elasticity and Friction both call CopyMaterial on this same record.
    bank->AddSlider("Elasticity", &Elasticity, 0.0f, MAX_SURFACE, 0.01f,
                    datCallback(&qvBangerData::CopyMaterial, this));
    bank->AddSlider("Friction", &Friction, 0.0f, MAX_SURFACE, 0.01f,
                    datCallback(&qvBangerData::CopyMaterial, this));
    bank->AddSlider("ImpulseLimit2", &ImpulseLimit2, 0.0f, FLT_MAX, 100000.0f);
    bank->AddSlider("TexNumber", &TexNumber, 0, 9, 1.0f);
    // A YRadius change calls ResizeBound, so the bound follows the new radius.
    bank->AddSlider("YRadius", &YRadius, 0.0f, MAX_YRADIUS, 0.01f,
                    datCallback(&qvBangerData::ResizeBound, this));
    bank->AddToggle("Driveable", &CollisionType, DRIVEABLE);
    bank->AddToggle("Don't Light Object", &BillFlags, DONT_LIGHT);
    bank->AddSlider("CollisionPrim", &sm_SharedPrim, 0, 3, 1.0f,
                    datCallback(&qvBangerData::ChooseShape, this));
    bank->AddSlider("ColliderId", &ColliderId, -MAX_COLLIDER_ID, MAX_COLLIDER_ID, 1.0f);
    bank->PushGroup("Birth Rule", true);
    BirthRule.AddWidgets(bank);
    bank->PopGroup();
}

void qvBangerData::ChooseShape() {
    // The slider keeps the value in 0 to 3, so the narrowing to uint8_t loses nothing.
    CollisionPrim = uint8_t(sm_SharedPrim);
}

void qvBangerDataManager::AddWidgets(bkBank* bank) {
    // The bank is kept so that ChooseRecord can rebuild the record's widgets in it later.
    m_Bank = bank;
    // This slider, the next one, the toggle and the combo make the four widgets that ChooseRecord
    // keeps when it truncates the bank.
    bank->AddSlider("ImpulseLimitMultiplier", &ImpulseLimitMultiplier, 0.0f, 1e8f, 1.0f);
    bank->AddSlider("MassMultiplier", &MassMultiplier, 0.0f, 1e8f, 1.0f);
    bank->AddToggle("TuneBangers", &TuneBangers);
    // The combo lists these names, one for each of the NumEntries records, in record order.
    for (int i = 0; i < NumEntries; ++i) {
        m_Names[i] = m_Data[i]->GetName();
    }
    bank->AddCombo("Banger Data", &m_Selection, NumEntries, m_Names, 0,
                   datCallback(&qvBangerDataManager::ChooseRecord, this));
}

// The manager's own four widgets stay; the chosen record's follow them.
void qvBangerDataManager::ChooseRecord() {
    // After an earlier choice the bank holds the manager's 4 widgets followed by the old record's.
    // Truncating to 4 drops the old record's widgets before the new record's are added.
    if (m_Bank->NumWidgets > 1) {
        m_Bank->TruncateWidgets(4);
    }
    // When GetData gives null for the selection, only the manager's widgets remain.
    if (qvBangerData* data = GetData(m_Selection)) {
        data->AddWidgets(m_Bank);
    }
}
